#include "cli/help_text.h"
#include "cmdline/help_layout.h"

namespace velstro::cli {

using cmdline::HelpEntry;

// Windows has no signals: the console tells Ctrl-C, Ctrl-Break and its
// closing, each ending the job as the POSIX signal of the same meaning does.
std::string EndRequestExitHelp() {
    return HelpEntry("130", "ended by Ctrl-C", 7) + HelpEntry("131", "ended by Ctrl-Break", 7) +
           HelpEntry("129", "ended by closing the console window", 7);
}

std::string ExamplePort() {
    return "COM3";
}

std::string EnvironmentHelp() {
    return HelpEntry("VELSTRO_PORT", "the port when no --port is given");
}

std::string FilesHelp() {
    return HelpEntry("h8s_user.bin",
                     "the loader, in the current folder, when no --loader is given");
}

std::string HelpTag() {
    return "-h, --help, /?";
}

bool IsSystemHelpWord(std::string_view argument) {
    return argument == "/?";
}

}  // namespace velstro::cli
