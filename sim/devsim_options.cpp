#include "sim/devsim_options.h"

#include <charconv>
#include <cxxopts.hpp>
#include <functional>
#include <map>
#include <vector>

namespace velstro::sim {

namespace {

std::optional<int> ParseCount(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

using Flag = std::function<void(DevsimOptions&)>;
using ValueFlag = std::function<bool(DevsimOptions&, std::string_view)>;

ValueFlag CountInto(int DeviceConfig::*field) {
    return [field](DevsimOptions& o, std::string_view text) {
        std::optional<int> value = ParseCount(text);
        if (value) o.device.*field = *value;
        return value.has_value();
    };
}

ValueFlag StepInto(std::optional<StepPoint> DeviceConfig::*field) {
    return [field](DevsimOptions& o, std::string_view text) {
        o.device.*field = ParseStepPoint(text);
        return (o.device.*field).has_value();
    };
}

const std::map<std::string_view, Flag>& Switches() {
    static const std::map<std::string_view, Flag> switches = {
        {"--once", [](DevsimOptions& o) { o.device.once = true; }},
        {"--serve", [](DevsimOptions& o) { o.device.once = false; }},
        {"--summary", [](DevsimOptions& o) { o.summary = true; }},
        {"--paced", [](DevsimOptions& o) { o.device.paced = true; }},
        {"--report-noise", [](DevsimOptions& o) { o.device.reportNoise = true; }},
        {"--noise-before-ready", [](DevsimOptions& o) { o.device.noiseBeforeReady = true; }},
        {"--wrong-echoes", [](DevsimOptions& o) { o.device.wrongEchoes = true; }},
        {"--help", [](DevsimOptions& o) { o.help = true; }},
        {"--version", [](DevsimOptions& o) { o.version = true; }},
    };
    return switches;
}

const std::map<std::string_view, ValueFlag>& ValueFlags() {
    static const std::map<std::string_view, ValueFlag> flags = {
        {"--save",
         [](DevsimOptions& o, std::string_view v) {
             o.savePath = v;
             return !v.empty();
         }},
        {"--as",
         [](DevsimOptions& o, std::string_view v) {
             o.alias = v;
             return !v.empty();
         }},
        {"--zeros", CountInto(&DeviceConfig::zerosNeeded)},
        {"--erase-ms", CountInto(&DeviceConfig::eraseMs)},
        {"--report-repeats", CountInto(&DeviceConfig::reportRepeats)},
        {"--checksum-at", CountInto(&DeviceConfig::checksumAt)},
        {"--reply", CountInto(&DeviceConfig::replyLength)},
        {"--echo-delay-ms", CountInto(&DeviceConfig::echoDelayMs)},
        {"--silent-at", StepInto(&DeviceConfig::silentAt)},
        {"--hang-up-at", StepInto(&DeviceConfig::hangUpAt)},
    };
    return flags;
}

}  // namespace

std::optional<DevsimOptions> ParseDevsimArgs(std::span<const std::string_view> args,
                                             std::string* error) {
    cxxopts::Options declared("velstro-devsim");
    auto adder = declared.add_options();
    for (const auto& [name, apply] : Switches()) adder(std::string(name.substr(2)), "");
    for (const auto& [name, apply] : ValueFlags()) {
        adder(std::string(name.substr(2)), "", cxxopts::value<std::string>());
    }
    std::vector<std::string> words = {"velstro-devsim"};
    for (std::string_view arg : args) words.emplace_back(arg);
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());

    DevsimOptions options;
    options.device.once = true;
    std::optional<cxxopts::ParseResult> parsed;
    try {
        parsed = declared.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const cxxopts::exceptions::exception& e) {
        *error = e.what();
        return std::nullopt;
    }
    if (!parsed->unmatched().empty()) {
        *error = "unexpected argument " + parsed->unmatched().front();
        return std::nullopt;
    }
    // In the order given: of --once and --serve the last one holds.
    for (const cxxopts::KeyValue& kv : parsed->arguments()) {
        const std::string name = "--" + kv.key();
        if (auto it = Switches().find(name); it != Switches().end()) {
            // The parser would take "--paced=no" as a value of the switch.
            if (kv.value() != "true") {
                *error = name + " takes no value";
                return std::nullopt;
            }
            it->second(options);
        } else if (auto flag = ValueFlags().find(name); flag != ValueFlags().end()) {
            if (!flag->second(options, kv.value())) {
                *error = "bad value for " + name + ": \"" + kv.value() + "\"";
                return std::nullopt;
            }
        }
    }
    if (options.help || options.version) return options;
    if (std::string problem = ValidateConfig(options.device); !problem.empty()) {
        *error = problem;
        return std::nullopt;
    }
    return options;
}

std::string DevsimUsage() {
    return R"(Usage: velstro-devsim [OPTION]...
Plays an Orvane device on a pseudo-terminal. Prints the terminal's path on the
first line, then serves upload jobs from a host such as velstro-cli.

  --once                 end after one completed job (the default)
  --serve                keep serving jobs until interrupted
  --as COMn              also make COMn name the terminal
  --save FILE            write each completed job's 262,144-byte image to FILE
  --summary              print one line per job: frames, sum errors, bytes
  --paced                model 38400 bit/s: 3840 bytes/s each way
  --zeros N              bit-rate probes needed before the answer (1)
  --erase-ms N           time the erase report takes (50)
  --report-repeats N     send each report character N times (1)
  --report-noise         mix CR, LF and 'A' into the erase report
  --noise-before-ready   send other bytes before 'R'
  --checksum-at FRAME    answer frame 1..511 with 'S' and four checksum characters
  --reply N              bytes of the reply to the last frame, 0..5 (5)
  --echo-delay-ms N      delay each echo by N ms
  --wrong-echoes         send a wrong byte before each echo
  --silent-at STEP       send nothing from STEP on
  --hang-up-at STEP      hang up the line at STEP
  --help                 show this text
  --version              show the version

STEP is sync, after-sync, loader[:K], erase, before-ready, frame:K or
after-last-frame. loader:K is loader byte K (0: the length), frame:K frame K.
Exit status: 0 when the jobs completed, 1 when not, 2 for a usage error.
)";
}

}  // namespace velstro::sim
