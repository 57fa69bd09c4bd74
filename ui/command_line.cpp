#include "ui/command_line.h"

#include <cstdio>
#include <string_view>

namespace velstro::ui {

namespace {

constexpr const char* kUsage =
    "Usage: velstro [--help | --version]\n"
    "\n"
    "Writes new software into the flash ROM of an Orvane device over a serial\n"
    "line. In the main dialog choose the application image with \"Application\n"
    "Program\" (or type its name) and the port, press Start, then OK in the\n"
    "progress dialog. The loader h8s_user.bin is read from the current folder,\n"
    "which becomes the chosen image's folder.\n"
    "\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "GTK's own options, such as --display DISPLAY, are taken as well.\n"
    "Exit status: 0 when the main dialog is closed, 1 when the port could not\n"
    "be opened, 128 + N after signal N (SIGINT, SIGTERM, SIGHUP, SIGQUIT), which\n"
    "first cancels a running job.\n";

}  // namespace

bool AnswerInfoOption(int argc, const char* const* argv) {
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return true;
        }
        if (arg == "--version") version = true;
    }
    if (version) std::printf("velstro %s\n", VELSTRO_VERSION);
    return version;
}

}  // namespace velstro::ui
