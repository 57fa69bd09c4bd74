#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_job.h"
#include "cli/cli_options.h"
#include "cli/command_line.h"
#include "cli/file_check.h"
#include "cli/history_view.h"
#include "cli/job_recorder.h"
#include "cli/json_report.h"
#include "cli/log_file_check.h"
#include "cli/many_ports.h"
#include "cli/port_list_view.h"
#include "cli/station.h"
#include "cli/terminal_text.h"
#include "platform/console_text.h"
#include "platform/process_start.h"
#include "platform/serial_ports.h"

namespace {

// 128 + SIGPIPE, as a shell reports a program a closed pipe ended.
constexpr int kClosedPipeStatus = 141;

// Help, version, the list of ports and the history are all the program
// gives: output that could not be written (a full disk) is a failure. A
// reader that stopped reading (`| head`) has what it wanted: the program
// ends without a word, with the status a shell gives a program that the
// closed pipe ended, as other tools do.
int WriteOutput(const std::string& program, const std::string& text) {
    errno = 0;
    if (velstro::platform::WriteText(stdout, text) && std::fflush(stdout) == 0 &&
        std::ferror(stdout) == 0) {
        return velstro::cli::kExitDone;
    }
    const int err = errno;
#ifdef EPIPE
    if (err == EPIPE) return kClosedPipeStatus;
#endif
    velstro::platform::WriteText(stderr, program + ": cannot write the output: " +
                                             (err != 0 ? std::strerror(err) : "write error") +
                                             "\n");
    return velstro::cli::kExitFailed;
}

// What the command line asks that cannot be done safely, found before any
// file is opened or created: a trace over an input or the port, one port
// given twice under two names.
std::string UnsafeRequest(const velstro::cli::CliOptions& options) {
    if (options.listPorts || options.check) return {};
    if (options.ports.size() > 1) {
        std::string twice = velstro::cli::SamePortTwice(options.ports);
        if (!twice.empty()) return twice;
    }
    std::string refusal = velstro::cli::LogFilesRefusal(options);
    return refusal.empty() ? velstro::cli::RecordFileRefusal(options) : refusal;
}

// Many ports: the store is reached before any job starts, so that no job
// flashes a board whose row cannot be kept. Each job opens it again for its
// own row.
bool RecordStoreReady(const velstro::cli::CliOptions& options) {
    using namespace velstro::cli;
    if (options.recordTarget.empty()) return true;
    std::string error;
    if (RealStoreOpener()(options.recordTarget, error)) return true;
    const std::string text = UnreachableStoreText(ShownRecordTarget(options.recordTarget), error,
                                                  options.recordOptional);
    velstro::platform::WriteText(stderr, ShownText(text, false) + "\n");
    if (options.recordOptional) return true;
    if (options.json) {
        JsonReport(stdout, JsonReport::Clock::now()).Result(kExitFailed, "failed", text);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    velstro::platform::PrepareProcess();
    using namespace velstro::cli;
    const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<const char*> args;
    for (const std::string& argument : arguments) args.push_back(argument.c_str());
    // The name as a person types it: no folder, and no ".exe" on Windows.
    std::string program = args.empty() ? "velstro-cli" : BaseName(args[0]);
    if (program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0) {
        program.resize(program.size() - 4);
    }

    const char* environmentPort = std::getenv("VELSTRO_PORT");
    ParseResult parsed = ParseCommandLine(static_cast<int>(args.size()), args.data(),
                                          environmentPort != nullptr ? environmentPort : "");
    if (parsed.options.help) {
        return WriteOutput(program, UsageText(program));
    }
    if (parsed.options.version) {
        return WriteOutput(program, program + " " + VELSTRO_VERSION + "\n");
    }
    if (parsed.error.empty()) parsed.error = UnsafeRequest(parsed.options);
    if (!parsed.error.empty()) {
        // One line and where to look, as other tools do; the whole help would
        // push the mistake off the screen.
        velstro::platform::WriteText(stderr, program + ": " + ShownText(parsed.error, false) +
                                                 "\nTry '" + program + " --help'.\n");
        if (parsed.options.json) {
            JsonReport(stdout, JsonReport::Clock::now()).Result(kExitUsage, "usage", parsed.error);
        }
        return kExitUsage;
    }
    if (parsed.options.listPorts) {
        // Read afresh at each start: an adapter plugged in since shows up.
        const auto ports = velstro::platform::ListSerialPorts();
        return WriteOutput(program,
                           parsed.options.json ? PortListJson(ports) : PortListText(ports));
    }
    if (parsed.options.check) return RunFileCheck(parsed.options);
    if (!parsed.options.historyTarget.empty()) {
        std::string text, error;
        if (!ReadHistory(parsed.options, text, error)) {
            velstro::platform::WriteText(stderr, program + ": " + ShownText(error, false) + "\n");
            return kExitFailed;
        }
        return WriteOutput(program, text);
    }
    if (parsed.options.watch || parsed.options.ports.size() > 1) {
        // The jobs are started by this program: a store that cannot take
        // their rows stops them all before any port is opened.
        if (!RecordStoreReady(parsed.options)) return kExitFailed;
        if (parsed.options.watch) {
            if (!FilesReadyForJobs(parsed.options)) return kExitFailed;
            return RunStation(parsed.options, program);
        }
        return RunOnManyPorts(parsed.options, program);
    }
    return RunUploadJob(parsed.options);
}
