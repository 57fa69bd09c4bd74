/*
 * Turns the program's arguments into an answer: whether to open the main dialog, the exit status,
 * and text for standard output or standard error. ReadCommandLine parses them against the two
 * known options and notes which were given. Any parser error or operand is refused through
 * UsageError. Otherwise it builds the help or version text, and help wins when both are given.
 */
#include "ui/command_line.h"

#include <array>

#include "cmdline/option_parser.h"

namespace velstro::ui {

namespace {

constexpr std::string_view kUsageLine = "Usage: velstro [--help | --version]\n";

constexpr std::string_view kDescription =
    "\n"
    "Writes new software into the flash ROM of an Orvane device over a serial\n"
    "line. In the main dialog choose the application image with \"Application\n"
    "Program\" (or type its name) and the port, press Start, then OK in the\n"
    "progress dialog. The loader h8s_user.bin is read from the current folder,\n"
    "which becomes the chosen image's folder.\n"
    "\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n";

constexpr std::string_view kExitStatus =
    "Exit status: 0 when the main dialog is closed, 1 when the port could not\n"
    "be opened, 2 when an argument is not one of the above, 3 when no display\n"
    "can be opened, 128 + N after signal N (SIGINT, SIGTERM, SIGHUP, SIGQUIT),\n"
    "which first cancels a running job.\n";

enum Option { kHelp, kVersion };
constexpr std::array<cmdline::OptionSpec, 2> kOptions{{
    {.shortName = 'h', .longName = "help", .valueNoun = {}},
    {.shortName = 0, .longName = "version", .valueNoun = {}},
}};

}  // namespace

CommandLineAnswer UsageError(std::string_view what) {
    return {.run = false,
            .exitStatus = kExitUsage,
            .out = {},
            .err = "velstro: " + std::string(what) + "\n" + std::string(kUsageLine) +
                   "Try 'velstro --help'.\n"};
}

CommandLineAnswer ReadCommandLine(std::span<const std::string_view> args,
                                  std::string_view toolkitNote) {
    const cmdline::ParsedArguments parsed = cmdline::ParseArguments(kOptions, args);
    bool help = false;
    bool version = false;
    // All given options are scanned before anything is decided, so --help anywhere wins over
    // --version: "--version --help" prints the help text.
    for (const cmdline::GivenOption& option : parsed.options) {
        help = help || option.spec == kHelp;
        version = version || option.spec == kVersion;
    }
    // A parser error is checked first, then the first operand. Either ends the run with status 2
    // and the usage line on standard error, even when --help was also given.
    if (!parsed.error.empty()) return UsageError(parsed.error);
    if (!parsed.operands.empty()) {
        return UsageError("unexpected argument '" + parsed.operands.front() + "'");
    }
    // With neither option, the default answer opens the dialog with status 0 and no output.
    CommandLineAnswer answer;
    if (help) {
        answer.run = false;
        answer.out = std::string(kUsageLine) + std::string(kDescription);
        if (!toolkitNote.empty()) answer.out += std::string(toolkitNote) + "\n";
        answer.out += kExitStatus;
    } else if (version) {
        answer.run = false;
        answer.out = "velstro " VELSTRO_VERSION "\n";
    }
    return answer;
}

}  // namespace velstro::ui
