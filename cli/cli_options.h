#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "loadfile/load_image.h"

namespace velstro::cli {

// The loader in the current folder when --loader is not given.
inline constexpr const char* kDefaultLoader = "h8s_user.bin";

struct CliOptions {
    std::string port;  // the first of ports
    // Every --port given, in order; more than one flashes them all at once.
    std::vector<std::string> ports;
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
    // Where a trace of every byte goes (--log); empty: nowhere.
    std::string logPath;
    // The same trace on standard error (-v).
    bool verbose = false;
    // How IMAGE is written; kAuto: recognised by its contents.
    loadfile::Format imageFormat = loadfile::Format::kAuto;
    // Read and check the files as a job would, open no port, and tell what
    // would be sent (--check).
    bool check = false;
    // The store each job's row goes to (--record): a SQLite file or a
    // "postgresql://" address; empty: no record.
    std::string recordTarget;
    // A store that cannot be reached or written costs the job nothing but
    // its row (--record-optional).
    bool recordOptional = false;
    // The job is one of many ports' (--watch-input, not in the help): its
    // standard input is the parent's channel, whose end ends the job.
    bool watchInput = false;
    // --history: the record database whose rows are printed; empty: none.
    std::string historyTarget;
    std::size_t historyLast = 0;  // --last: that many rows; 0: all
    bool csv = false;             // --csv: the rows as CSV
    // A station (--watch): flash each adapter as it is plugged in, chosen by
    // the glob patterns (none: every USB serial adapter).
    bool watch = false;
    std::vector<std::string> watchPatterns;
    // The adapters plugged in at the start are flashed too.
    bool watchPresent = false;
    // The tests' adapter events, a FIFO's lines (--watch-events, not in the
    // help); empty: the system's.
    std::string watchEvents;
};

struct ParseResult {
    CliOptions options;
    std::string error;  // empty when the command line is good
};

// environmentPort: the port the environment names (VELSTRO_PORT), used when
// no --port is given.
ParseResult ParseCommandLine(int argc, const char* const* argv,
                             const std::string& environmentPort = "");

std::string UsageText(const std::string& program);

}  // namespace velstro::cli
