#pragma once

#include <string>
#include <vector>

namespace velstro::platform {

// The one command line that a Windows program's argument splitting
// (CommandLineToArgvW, the C runtime) turns back into exactly these
// arguments: quotes around an argument with blanks or quotes, a quote
// escaped with a backslash, and backslashes doubled only where a quote
// follows them. Kept apart from the Windows files so that it can be checked
// anywhere.
inline std::string QuotedCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += argument;
            continue;
        }
        line += '"';
        std::size_t backslashes = 0;
        for (char c : argument) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return line;
}

}  // namespace velstro::platform
