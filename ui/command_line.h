#pragma once

#include <span>
#include <string>
#include <string_view>

// The desktop program's own command line: --help and --version, which answer
// before any window opens, and nothing else. The windowing toolkit takes its
// own options out first (gui::TakeToolkitOptions); whatever is left that the
// program does not know is refused, so that a mistyped option never opens
// the window as if nothing had been asked.

namespace velstro::ui {

// Exit statuses of velstro besides 0, the port's 1 and a signal's 128 + N.
inline constexpr int kExitUsage = 2;      // an argument that velstro does not take
inline constexpr int kExitNoDisplay = 3;  // no display could be opened

struct CommandLineAnswer {
    bool run = true;     // go on and open the main dialog
    int exitStatus = 0;  // the program's status when it ends at once
    std::string out;     // for standard output
    std::string err;     // for standard error
};

// Reads the arguments after the program's name, as the toolkit left them.
// toolkitNote is the toolkit's line for --help (empty where there is none).
CommandLineAnswer ReadCommandLine(std::span<const std::string_view> args,
                                  std::string_view toolkitNote);

// The answer to an argument found wrong elsewhere (a toolkit option).
CommandLineAnswer UsageError(std::string_view what);

}  // namespace velstro::ui
