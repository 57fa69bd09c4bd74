/*
 * Turns the program's arguments into a CliOptions and one error text, and builds the usage text.
 * ParseCommandLine maps the system's help words to --help and has cmdline::ParseArguments match
 * the arguments against kOptions. It then copies each given option into the CliOptions and checks
 * the combinations in a fixed order. The first check that fails sets the error and returns at
 * once, keeping whatever options were filled so far. HistoryError and WatchError hold the checks
 * of two modes, and UsageText joins the help entries into one text.
 */
#include "cli/cli_options.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "cli/help_text.h"
#include "cli/port_text.h"
#include "cmdline/help_layout.h"
#include "cmdline/option_parser.h"
#include "records/postgres_address.h"

namespace velstro::cli {

namespace {

// Accepts only a number that strtod reads to the very end, from 1 to 86400. The negated range test
// also rejects NaN, whose comparisons are all false. For example, "2.5" passes, while "0.5", "1e5"
// (100000) and "5s" are refused. The length cap of 12 keeps absurd inputs out before strtod runs.
bool ParseSeconds(const std::string& text, double& out) {
    if (text.empty() || text.size() > 12) return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(value >= 1 && value <= 86400)) return false;
    out = value;
    return true;
}

// Each enumerator is the position of its option in kOptions, and ParseCommandLine compares
// given.spec against these values. Adding an option therefore needs an entry at the same place in
// both, with kOptionCount last so that it sizes the array.
enum Option : std::size_t {
    kPort,
    kImage,
    kLoader,
    kTimeout,
    kFormat,
    kLog,
    kVerbose,
    kQuiet,
    kJson,
    kListPorts,
    kHelp,
    kVersion,
    kWatchInput,
    kHistory,
    kLast,
    kCsv,
    kWatch,
    kWatchPresent,
    kWatchEvents,
    kCheck,
    kRecord,
    kRecordOptional,
    kOptionCount
};

// In the order of the enum. --watch-input is for the jobs this program
// starts for many ports, --watch-events for the tests of --watch, and so
// neither is in the help.
constexpr std::array<cmdline::OptionSpec, kOptionCount> kOptions = {{
    {'p', "port", "a port name"},
    {'i', "image", "a file name"},
    {'l', "loader", "a file name"},
    {0, "timeout", "a number of seconds"},
    {0, "format", "a format: bin, srec or ihex"},
    {0, "log", "a file name"},
    {'v', "verbose", ""},
    {'q', "quiet", ""},
    {0, "json", ""},
    {0, "list-ports", ""},
    {'h', "help", ""},
    {'V', "version", ""},
    {0, "watch-input", ""},
    {0, "history", "a database"},
    {0, "last", "a number of rows"},
    {0, "csv", ""},
    {0, "watch", ""},
    {0, "watch-present", ""},
    {0, "watch-events", "a file name"},
    {0, "check", ""},
    {0, "record", "a database: a file name or a postgresql:// address"},
    {0, "record-optional", ""},
}};

// --last: a whole number of rows, 1 or more.
bool ParseRowCount(const std::string& text, std::size_t& out) {
    // Digits only, so a sign, a space or a fraction is refused. Nine digits at most means
    // std::stoul can never overflow: the largest value, 999999999, fits even a 32-bit unsigned
    // long. "007" gives 7, and "0" is read and then refused by the check below.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    out = static_cast<std::size_t>(std::stoul(text));
    return out >= 1;
}

// What --history, --last and --csv ask, checked apart from a job's options.
std::string HistoryError(CliOptions& o, bool historyGiven, bool lastGiven,
                         const std::string& last) {
    // Without --history, a --last or --csv is a usage error, but --json alone is not, since other
    // modes use it too.
    if (!historyGiven) {
        if (lastGiven) return "--last goes with --history";
        if (o.csv) return "--csv goes with --history";
        return {};
    }
    // --history given with an empty value ends up here, as does an empty target from any other
    // cause.
    if (o.historyTarget.empty())
        return "--history needs a database: a file or a postgresql:// address";
    if (o.csv && o.json) return "--csv and --json cannot be used together";
    if (o.watch) return "--history and --watch cannot be used together";
    // Refused before anything is opened: the secret is already on the
    // command line, and the one who typed it learns where it belongs.
    if (records::IsPostgresAddress(o.historyTarget)) {
        std::string refusal = records::PostgresAddressRefusal(o.historyTarget);
        if (!refusal.empty()) return refusal;
    }
    // o.historyLast is written here, which is why o is not const. When --last is absent it keeps
    // its default of 0, which means every row.
    if (lastGiven && !ParseRowCount(last, o.historyLast)) {
        return "--last needs a number of rows from 1 to 999999999, not '" + last + "'";
    }
    return {};
}

// What a station (--watch) cannot take: the ports come as they are plugged
// in, and each job's trace would need a file of its own.
std::string WatchError(const CliOptions& o) {
    if (!o.ports.empty())
        return "--watch finds the ports itself; choose them by PATTERN, not --port";
    if (!o.logPath.empty() || o.verbose)
        return "--watch keeps no trace: --log and -v are for jobs on given ports";
    for (const std::string& pattern : o.watchPatterns) {
        if (pattern.empty()) return "--watch needs a PATTERN that is not empty";
    }
    // A station needs the image too, but no port; ParseCommandLine returns before its own port
    // check when --watch is set.
    if (o.image.empty()) return "--image is required";
    return {};
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv,
                             const std::string& environmentPort) {
    ParseResult result;
    CliOptions& o = result.options;
    // Skips argv[0] when there is one. With argc 0 the list is empty, and parsing goes on with no
    // arguments.
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    for (std::string_view& arg : args) {
        // Rewriting the word before parsing lets it flow through the same --help path as the
        // option itself.
        if (IsSystemHelpWord(arg)) arg = "--help";
    }
    const cmdline::ParsedArguments parsed = cmdline::ParseArguments(kOptions, args);
    if (!parsed.error.empty()) {
        result.error = parsed.error;
        // A script that asked for JSON gets its result line for this mistake too.
        for (std::string_view arg : args) o.json = o.json || arg == "--json";
        return result;
    }
    // Of an option given twice the last holds, as getopt's users expect;
    // only --port gathers every value.
    std::string timeout, format, last;
    // The values are only stored during the loop and checked after it, so only the last --timeout,
    // --format or --last given is checked. An earlier bad value that is later replaced is never an
    // error.
    bool timeoutGiven = false, formatGiven = false, historyGiven = false, lastGiven = false;
    for (const cmdline::GivenOption& given : parsed.options) {
        switch (given.spec) {
            case kPort:
                o.ports.push_back(given.value);
                break;
            case kImage:
                o.image = given.value;
                break;
            case kLoader:
                o.loader = given.value;
                break;
            case kTimeout:
                timeout = given.value;
                timeoutGiven = true;
                break;
            case kFormat:
                format = given.value;
                formatGiven = true;
                break;
            case kLog:
                o.logPath = given.value;
                break;
            case kVerbose:
                o.verbose = true;
                break;
            case kQuiet:
                o.quiet = true;
                break;
            case kJson:
                o.json = true;
                break;
            case kListPorts:
                o.listPorts = true;
                break;
            case kHelp:
                o.help = true;
                break;
            case kVersion:
                o.version = true;
                break;
            case kWatchInput:
                o.watchInput = true;
                break;
            case kHistory:
                o.historyTarget = given.value;
                historyGiven = true;
                break;
            case kLast:
                last = given.value;
                lastGiven = true;
                break;
            case kCsv:
                o.csv = true;
                break;
            case kWatch:
                o.watch = true;
                break;
            case kWatchPresent:
                o.watchPresent = true;
                break;
            case kWatchEvents:
                o.watchEvents = given.value;
                break;
            case kCheck:
                o.check = true;
                break;
            case kRecord:
                o.recordTarget = given.value;
                break;
            case kRecordOptional:
                o.recordOptional = true;
                break;
            // kOptionCount is never a spec of a given option; the default keeps the switch
            // complete.
            default:
                break;
        }
    }
    // Help and version win over everything. "--help --quiet --json" therefore returns no error,
    // and none of the later checks run.
    if (o.help || o.version) return result;
    // Operands become patterns only for a station; otherwise the next check refuses them.
    if (o.watch) o.watchPatterns = parsed.operands;
    if (!o.watch && (o.watchPresent || !o.watchEvents.empty())) {
        result.error = "--watch-present and --watch-events go with --watch";
        return result;
    }
    // Only the first stray operand is named in the error.
    if (!o.watch && !parsed.operands.empty()) {
        result.error = "unexpected argument '" + parsed.operands.front() + "'";
        return result;
    }
    // Compares each port with every earlier one, so the second occurrence is the one reported. The
    // match is on exact strings, so two different names for one device are not caught.
    for (std::size_t i = 0; i < o.ports.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (o.ports[j] == o.ports[i]) {
                result.error = "--port " + o.ports[i] + " is given twice";
                return result;
            }
        }
    }
    // o.port mirrors ports.front() here, and is set again below when the environment port is used.
    o.port = o.ports.empty() ? std::string() : o.ports.front();
    if (o.quiet && o.json) {
        result.error = "--quiet and --json cannot be used together";
        return result;
    }
    // Listing needs nothing else; a port or image given with it is ignored.
    if (o.listPorts) return result;
    // Runs even without --history, so that a stray --last or --csv is still refused.
    result.error = HistoryError(o, historyGiven, lastGiven, last);
    // The history needs no port or image either.
    if (historyGiven || !result.error.empty()) return result;
    if (o.watch) {
        // VELSTRO_PORT names one port: a station takes the ports as they come.
        result.error = WatchError(o);
        if (!result.error.empty()) return result;
    }
    // VELSTRO_PORT fills in only when no --port was given and there is no station. List, history,
    // check and error cases have mostly returned already, though --check still reaches this point.
    if (!o.watch && o.ports.empty() && !environmentPort.empty()) {
        o.port = environmentPort;
        o.ports.push_back(environmentPort);
    }
    // Several ports can come only from repeated --port; the environment adds at most one.
    if (o.ports.size() > 1 && o.verbose) {
        result.error = "-v shows the trace of one port; with several, use --log FILE";
        return result;
    }
    if (timeoutGiven && !ParseSeconds(timeout, o.timeoutSeconds)) {
        result.error = "--timeout needs a number of seconds from 1 to 86400, not '" + timeout + "'";
        return result;
    }
    // An unknown name leaves o.imageFormat at its default and ends with an error.
    if (formatGiven) {
        auto imageFormat = loadfile::ParseFormatName(format);
        if (!imageFormat) {
            result.error = "--format is bin, srec or ihex, not '" + format + "'";
            return result;
        }
        o.imageFormat = *imageFormat;
    }
    if (o.recordOptional && o.recordTarget.empty()) {
        result.error = "--record-optional goes with --record DB";
        return result;
    }
    // --check comes before the port requirement, so a --check with no port is good. A --port given
    // with it is kept but unused.
    if (o.check) {
        // Nothing of a port or a record: the files alone.
        if (o.image.empty()) result.error = "--image is required";
        return result;
    }
    // The station's needs were checked by WatchError above.
    if (o.watch) return result;
    // A missing port is reported before a missing image, so the user learns of one error at a
    // time.
    if (o.port.empty()) {
        result.error = "--port is required";
    } else if (o.image.empty()) {
        result.error = "--image is required";
    }
    return result;
}

// The text is one concatenation of helpers. VELSTRO_BUG_ADDRESS must expand to a string literal,
// since it is joined to the literals around it by adjacent-literal concatenation.
std::string UsageText(const std::string& program) {
    using cmdline::HelpEntry;
    using cmdline::HelpParagraph;
    return "Usage: " + program + " --port=PORT --image=IMAGE [OPTION]...\n" + "  or:  " + program +
           " --list-ports [--json]\n" + "  or:  " + program +
           " --history=DB [--last=N] [--json|--csv]\n" + "  or:  " + program +
           " --watch [PATTERN]... --image=IMAGE [OPTION]...\n" + "  or:  " + program +
           " --check --image=IMAGE [--loader=LOADER] [--json]\n" +
           HelpParagraph(
               "Write the first 262,144 bytes of IMAGE into the flash ROM of the device on PORT: "
               "the device's boot program takes the loader, the loader erases the flash and takes "
               "the image in 512 blocks.") +
           "\nOptions:\n" +
           HelpEntry("-p, --port=PORT",
                     PortOptionHelp() +
                         "; give --port once for each device to flash several at once, each in "
                         "a job of its own") +
           HelpEntry("-i, --image=IMAGE",
                     "the application image: a raw binary file (its first 262,144 bytes go), or "
                     "a Motorola S-record or Intel HEX file of the flash (0xFF where no record "
                     "gives a byte)") +
           HelpEntry("    --format=FORMAT",
                     "read IMAGE as bin, srec or ihex (default: by its contents)") +
           HelpEntry("-l, --loader=LOADER",
                     "the loader program (default: h8s_user.bin in the current folder)") +
           HelpEntry("-q, --quiet", "print nothing but the messages and errors") +
           HelpEntry("    --json",
                     "report phases, progress, messages and the result as one JSON object per "
                     "line on standard output") +
           HelpEntry("    --log=FILE",
                     "write a trace of the job to FILE: every byte each way with its time, each "
                     "phase and message, the port's settings") +
           HelpEntry("-v, --verbose", "print the same trace on standard error") +
           HelpEntry("    --timeout=SECONDS",
                     "end the job when the device sends nothing for SECONDS (1 to 86400) in any "
                     "wait (default: wait as long as the device takes)") +
           HelpEntry("    --record=DB",
                     "append one row for each job to DB when it ends (a SQLite file, or a "
                     "postgresql:// address): times, host, port and adapter, the files' names "
                     "and SHA-256, outcome, message and the phases' durations; a DB that cannot "
                     "be reached ends the job before its port is opened") +
           HelpEntry("    --record-optional",
                     "with --record: a DB that cannot be reached or written costs the job only "
                     "its row, with a warning") +
           HelpEntry("    --check",
                     "read IMAGE and LOADER as a job would and open no port: print the image's "
                     "size, format, address ranges and filled bytes, the CRC-32 and SHA-256 of "
                     "the 262,144 bytes, the loader's size and SHA-256") +
           HelpEntry("    --list-ports", ListPortsHelp()) +
           HelpEntry("    --history=DB",
                     "print the jobs recorded in DB (a SQLite file, or a postgresql:// "
                     "address), oldest first, one a line; --json gives one JSON object per "
                     "job, --csv a CSV table for a spreadsheet") +
           HelpEntry("    --last=N", "with --history: only the last N jobs") +
           HelpEntry("    --csv", "with --history: print CSV") +
           HelpEntry("    --watch",
                     "a station: wait for serial adapters and flash each one as it is plugged "
                     "in, one job each, until Ctrl-C; PATTERN, a glob in quotes, chooses them by "
                     "their device or stable names (default: every USB serial adapter); ends "
                     "with the totals, status 0 when no job failed") +
           HelpEntry("    --watch-present",
                     "with --watch, flash the adapters plugged in at the start too") +
           HelpEntry(HelpTag(), "show this text and end") +
           HelpEntry("-V, --version", "show the version and end") + "\n" +
           HelpParagraph(
               "A short option's value follows it in the same argument or the next one (-p" +
               ExamplePort() + " or -p " + ExamplePort() +
               "), a long option's after = or in the next argument; flags can be bundled (-qv "
               "is -q -v). A value that begins with - is given in the same argument "
               "(--log=-trace). -- ends the options.") +
           "\nExit status:\n" + HelpEntry("0", "the upload completed", 7) +
           HelpEntry("1", "the port cannot be opened", 7) + HelpEntry("2", "a usage error", 7) +
           HelpEntry("3",
                     "the upload failed or timed out, a file was refused (--check too), the job "
                     "could not be recorded (--record), the records of --history cannot be "
                     "read, or this program's output could not be written",
                     7) +
           EndRequestExitHelp() +
           HelpParagraph(
               "The port is released and its settings put back in every case. With several "
               "ports: 0 when every device was flashed, else the highest status among their "
               "jobs.") +
           "\nEnvironment:\n" + EnvironmentHelp() + "\nFiles:\n" + FilesHelp() +
           "\nReport bugs to: " VELSTRO_BUG_ADDRESS "\n";
}

}  // namespace velstro::cli
