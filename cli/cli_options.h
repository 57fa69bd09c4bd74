#pragma once

#include <string>

namespace velstro::cli {

struct CliOptions {
    std::string port;
    std::string image;
    std::string loader;  // first loader name; empty means "h8s_user.bin"
    bool help = false;
    bool version = false;
    bool listPorts = false;  // print the machine's serial ports and end
    bool quiet = false;      // messages and errors only, no progress
    bool json = false;       // one JSON object per line on standard output
    // Seconds without a byte from the device after which a wait ends the
    // job; 0: the device's own pace, without a limit.
    double timeoutSeconds = 0;
};

struct ParseResult {
    CliOptions options;
    std::string error;  // empty when the command line is good
};

ParseResult ParseCommandLine(int argc, const char* const* argv);

std::string UsageText(const std::string& program);

}  // namespace velstro::cli
