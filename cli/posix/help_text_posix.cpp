/*
 * POSIX wording of the help: exit statuses for end signals, the example port, the environment, the
 * files and the help tag.
 */
#include "cli/help_text.h"
#include "cmdline/help_layout.h"

namespace velstro::cli {

using cmdline::HelpEntry;

std::string EndRequestExitHelp() {
    // Each status is 128 plus the signal's number, the shell's convention: 130 is 128 + 2 for
    // SIGINT, and 143 is 128 + 15 for SIGTERM.
    return HelpEntry("130", "ended by Ctrl-C (SIGINT)", 7) +
           HelpEntry("143", "ended by SIGTERM", 7) +
           HelpEntry("129", "ended by SIGHUP: the terminal was closed", 7) +
           HelpEntry("131", "ended by SIGQUIT (Ctrl-\\)", 7);
}

std::string ExamplePort() {
    return "/dev/ttyUSB0";
}

std::string EnvironmentHelp() {
    return HelpEntry("VELSTRO_PORT", "the port when no --port is given") +
           HelpEntry("XDG_RUNTIME_DIR", "the folder of the user's COMn aliases (see Files)");
}

std::string FilesHelp() {
    return HelpEntry("h8s_user.bin",
                     "the loader, in the current folder, when no --loader is given") +
           HelpEntry("$XDG_RUNTIME_DIR/velstro/ports/COMn",
                     "the user's alias for COMn, made by velstro-devsim --as COMn; the folder "
                     "must belong to the user, with mode 0700") +
           HelpEntry("/tmp/velstro-<uid>/ports/COMn",
                     "the same, when XDG_RUNTIME_DIR is not set or not such a folder");
}

std::string HelpTag() {
    return "-h, --help";
}

// On POSIX no word but the help tag asks for help, so every word is refused here.
bool IsSystemHelpWord(std::string_view) {
    return false;
}

}  // namespace velstro::cli
