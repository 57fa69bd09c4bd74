/*
 * Reads the simulator's command line from one table that pairs each option's parser spec with an
 * apply function, a value name and a help line. ParseDevsimArgs hands the specs to the generic
 * parser and applies the given options in order to a DevsimOptions that starts in once mode. It
 * then rejects bad values, stray operands and configurations that ValidateConfig refuses.
 * DevsimUsage builds the help from the same table, so the help lists options in the table's order
 * and with its wording.
 */
#include "sim/devsim_options.h"

#include <charconv>
#include <climits>
#include <functional>
#include <vector>

#include "cmdline/help_layout.h"
#include "cmdline/option_parser.h"
#include "sim/protocol_bytes.h"

namespace velstro::sim {

namespace {

// Only a whole, non-negative decimal int is taken: '12' gives 12, while '', '-3', '12x' and
// anything past INT_MAX give nothing.
std::optional<int> ParseCount(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// What an option does with its value (empty for a switch); false when the
// value is not one it takes.
using Apply = std::function<bool(DevsimOptions&, std::string_view)>;

struct DevsimOption {
    cmdline::OptionSpec spec;
    Apply apply;
    const char* valueName;  // in the help: "FILE" for --save=FILE; empty for a switch
    const char* help;
};

// The value is ignored and the result is always true.
Apply Switch(std::function<void(DevsimOptions&)> set) {
    return [set](DevsimOptions& o, std::string_view) {
        set(o);
        return true;
    };
}

// Stores into the given DeviceConfig member only within [least, most]: for --checksum-at, '511' is
// taken and '512' refused, and a refused value leaves the field unchanged.
Apply CountInto(int DeviceConfig::*field, int least = 0, int most = INT_MAX) {
    return [field, least, most](DevsimOptions& o, std::string_view text) {
        std::optional<int> value = ParseCount(text);
        if (!value || *value < least || *value > most) return false;
        o.device.*field = *value;
        return true;
    };
}

// A failed parse still overwrites the field with nothing; the parse result alone decides success.
Apply StepInto(std::optional<StepPoint> DeviceConfig::*field) {
    return [field](DevsimOptions& o, std::string_view text) {
        o.device.*field = ParseStepPoint(text);
        return (o.device.*field).has_value();
    };
}

// These nouns complete the error sentence built in ParseDevsimArgs, as in: --zeros needs a whole
// number, 1 or more, not '0'.
constexpr const char* kStep = "a STEP";
constexpr const char* kMilliseconds = "a whole number of milliseconds";
constexpr const char* kOneOrMore = "a whole number, 1 or more";
// The device's limits, as the texts below give them.
static_assert(protocol::kBlockCount == 512 && protocol::kMaxReplyLength == 5);

// In the order of the help.
const std::vector<DevsimOption>& Options() {
    // The static table is built once, on first use. Parsing and help both refer to it, and an
    // entry's position is the spec index the parser reports.
    static const std::vector<DevsimOption> options = {
        {{0, "once", ""},
         Switch([](DevsimOptions& o) { o.device.once = true; }),
         "",
         "end after one completed job (the default)"},
        {{0, "serve", ""},
         Switch([](DevsimOptions& o) { o.device.once = false; }),
         "",
         "keep serving jobs until interrupted"},
        {{0, "as", "a COM name"},
         [](DevsimOptions& o, std::string_view v) {
             // Taken as given; nothing checks the name here.
             o.alias = v;
             return true;
         },
         "COMn",
         "also make COMn name the terminal"},
        {{0, "save", "a file name"},
         [](DevsimOptions& o, std::string_view v) {
             o.savePath = v;
             return true;
         },
         "FILE",
         "write each completed job's 262,144-byte image to FILE"},
        {{0, "summary", ""},
         Switch([](DevsimOptions& o) { o.summary = true; }),
         "",
         "print one line per job: frames, sum errors, bytes"},
        {{0, "paced", ""},
         Switch([](DevsimOptions& o) { o.device.paced = true; }),
         "",
         "model 38400 bit/s: 3840 bytes/s each way"},
        {{0, "zeros", kOneOrMore},
         CountInto(&DeviceConfig::zerosNeeded, 1),
         "N",
         "bit-rate probes needed before the answer (1)"},
        {{0, "erase-ms", kMilliseconds},
         CountInto(&DeviceConfig::eraseMs),
         "N",
         "time the erase report takes (50)"},
        {{0, "report-repeats", kOneOrMore},
         CountInto(&DeviceConfig::reportRepeats, 1),
         "N",
         "send each report character N times (1)"},
        {{0, "report-noise", ""},
         Switch([](DevsimOptions& o) { o.device.reportNoise = true; }),
         "",
         "mix CR, LF and 'A' into the erase report"},
        {{0, "noise-before-ready", ""},
         Switch([](DevsimOptions& o) { o.device.noiseBeforeReady = true; }),
         "",
         "send other bytes before 'R'"},
        {{0, "checksum-at", "a frame number from 1 to 511 (0: none)"},
         CountInto(&DeviceConfig::checksumAt, 0, protocol::kBlockCount - 1),
         "FRAME",
         "answer frame 1..511 with 'S' and four checksum characters"},
        {{0, "reply", "a whole number from 0 to 5"},
         CountInto(&DeviceConfig::replyLength, 0, protocol::kMaxReplyLength),
         "N",
         "bytes of the reply to the last frame, 0..5 (5)"},
        {{0, "echo-delay-ms", kMilliseconds},
         CountInto(&DeviceConfig::echoDelayMs),
         "N",
         "delay each echo by N ms"},
        {{0, "wrong-echoes", ""},
         Switch([](DevsimOptions& o) { o.device.wrongEchoes = true; }),
         "",
         "send a wrong byte before each echo"},
        {{0, "silent-at", kStep},
         StepInto(&DeviceConfig::silentAt),
         "STEP",
         "send nothing from STEP on"},
        {{0, "hang-up-at", kStep},
         StepInto(&DeviceConfig::hangUpAt),
         "STEP",
         "hang up the line at STEP"},
        {{'h', "help", ""},
         Switch([](DevsimOptions& o) { o.help = true; }),
         "",
         "show this text and end"},
        {{'V', "version", ""},
         Switch([](DevsimOptions& o) { o.version = true; }),
         "",
         "show the version and end"},
    };
    return options;
}

}  // namespace

std::optional<DevsimOptions> ParseDevsimArgs(std::span<const std::string_view> args,
                                             std::string* error) {
    std::vector<cmdline::OptionSpec> specs;
    // specs mirror Options() entry for entry, so given.spec indexes both.
    for (const DevsimOption& option : Options()) specs.push_back(option.spec);
    const cmdline::ParsedArguments parsed = cmdline::ParseArguments(specs, args);
    if (!parsed.error.empty()) {
        *error = parsed.error;
        return std::nullopt;
    }
    DevsimOptions options;
    // Once holds before any option is applied, so a command line with neither --once nor --serve
    // ends after one job.
    options.device.once = true;
    // In the order given: of --once and --serve the last one holds.
    for (const cmdline::GivenOption& given : parsed.options) {
        const DevsimOption& option = Options()[given.spec];
        // A refused value stops at the first bad option, as in: --reply needs a whole number from
        // 0 to 5, not '9'.
        if (!option.apply(options, given.value)) {
            *error = "--" + std::string(option.spec.longName) + " needs " +
                     std::string(option.spec.valueNoun) + ", not '" + given.value + "'";
            return std::nullopt;
        }
    }
    // Help and version return before operands and the configuration are checked, so --help with
    // stray arguments still shows the help.
    if (options.help || options.version) return options;
    if (!parsed.operands.empty()) {
        *error = "unexpected argument '" + parsed.operands.front() + "'";
        return std::nullopt;
    }
    // Checks that span several fields are left to ValidateConfig; any message it returns becomes
    // the error.
    if (std::string problem = ValidateConfig(options.device); !problem.empty()) {
        *error = problem;
        return std::nullopt;
    }
    return options;
}

std::string DevsimUsage() {
    using cmdline::HelpEntry;
    using cmdline::HelpParagraph;
    std::string table;
    for (const DevsimOption& option : Options()) {
        // A short name gives a '-h, ' prefix; otherwise four spaces keep the long names lined up.
        std::string tag = option.spec.shortName != 0
                              ? std::string{'-', option.spec.shortName, ',', ' '}
                              : std::string("    ");
        tag += "--" + std::string(option.spec.longName);
        // Switches have an empty valueName and show no '=VALUE'.
        if (*option.valueName != '\0') tag += "=" + std::string(option.valueName);
        table += HelpEntry(tag, option.help);
    }
    return "Usage: velstro-devsim [OPTION]...\n" +
           HelpParagraph(
               "Play an Orvane device on a pseudo-terminal. Prints the terminal's path on the "
               "first line, then serves upload jobs from a host such as velstro-cli.") +
           "\nOptions:\n" + table + "\n" +
           HelpParagraph(
               "STEP is sync, after-sync, loader[:K], erase, before-ready, frame:K or "
               "after-last-frame; loader:K is loader byte K (0: the length), frame:K frame K. "
               "A value follows its option after = or in the next argument; -- ends the "
               "options.") +
           "\nExit status:\n" +
           HelpEntry("0", "the last job completed, and its image was saved if --save asked", 7) +
           HelpEntry("1",
                     "no job completed, the line was hung up as asked, the image could not be "
                     "saved, or no pseudo-terminal could be made",
                     7) +
           HelpEntry("2", "a usage error", 7) +
           HelpParagraph(
               "Ctrl-C, SIGTERM, SIGHUP and SIGQUIT end a run the same way, with the status of "
               "its last job; the --as alias goes with it.") +
           "\nEnvironment:\n" +
           HelpEntry("XDG_RUNTIME_DIR", "the folder of the user's COMn aliases (see Files)") +
           "\nFiles:\n" +
           HelpEntry("$XDG_RUNTIME_DIR/velstro/ports/COMn",
                     "the alias that --as COMn makes, for as long as the run lasts; the folder "
                     "must belong to the user, with mode 0700") +
           HelpEntry("/tmp/velstro-<uid>/ports/COMn",
                     "the same, when XDG_RUNTIME_DIR is not set or not such a folder") +
           "\nReport bugs to: " VELSTRO_BUG_ADDRESS "\n";
}

}  // namespace velstro::sim
