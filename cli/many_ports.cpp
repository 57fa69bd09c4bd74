#include "cli/many_ports.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "cli/cli_job.h"
#include "cli/console.h"
#include "cli/job_event.h"
#include "cli/jobs_view.h"
#include "cli/terminal_text.h"
#include "engine/messages.h"
#include "loadfile/load_image.h"
#include "platform/child_process.h"
#include "platform/end_signals.h"
#include "platform/open_failure_text.h"
#include "platform/port_names.h"

namespace velstro::cli {

namespace {

constexpr int kRefreshMs = 100;

// Names as a file system without case compares them.
std::string Folded(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// The port's own name, in characters that every file system takes.
std::string FileNamePart(const std::string& port) {
    std::string name = BaseName(port);
    for (char& c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return name.empty() ? "port" : name;
}

std::vector<std::string> JobArguments(const CliOptions& options, std::size_t index,
                                      const std::vector<std::string>& logPaths) {
    // --watch-input: this program's end, or its closing of the job's input,
    // ends the job on every system (see StdinWatch).
    std::vector<std::string> args = {"velstro-cli",        "--json",  "--watch-input", "--port",
                                     options.ports[index], "--image", options.image};
    if (!options.loader.empty()) args.insert(args.end(), {"--loader", options.loader});
    if (options.imageFormat != loadfile::Format::kAuto) {
        args.insert(args.end(),
                    {"--format", std::string(loadfile::FormatName(options.imageFormat))});
    }
    if (options.timeoutSeconds > 0) {
        args.insert(args.end(), {"--timeout", ShortNumber(options.timeoutSeconds)});
    }
    if (!options.logPath.empty()) {
        args.insert(args.end(), {"--log", logPaths[index]});
    }
    if (!options.recordTarget.empty()) args.insert(args.end(), {"--record", options.recordTarget});
    if (options.recordOptional) args.push_back("--record-optional");
    return args;
}

// Lines from the jobs' outputs, read by one thread per job and taken by the
// main thread; `end` marks the end of a job's output.
class JobLines {
  public:
    struct Line {
        std::size_t index;
        std::string text;
        bool end;
    };

    explicit JobLines(platform::EndSignals& signals) : signals_(signals) {}

    void Put(Line line) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(std::move(line));
        }
        signals_.Wake();
    }

    std::deque<Line> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(lines_, {});
    }

  private:
    platform::EndSignals& signals_;
    std::mutex mutex_;
    std::deque<Line> lines_;
};

void ReadJob(platform::ChildProcess& child, std::size_t index, JobLines& lines) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        long n = child.ReadOutput(buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            std::string text = pending.substr(0, newline);
            if (!text.empty() && text.back() == '\r') text.pop_back();
            lines.Put({index, std::move(text), false});
            pending.erase(0, newline + 1);
        }
    }
    if (!pending.empty()) lines.Put({index, std::move(pending), false});
    lines.Put({index, {}, true});
}

// What a job tells when its port is this program's own terminal.
void RefuseOwnTerminal(JobsView& view, std::size_t index, const std::string& path) {
    platform::OpenResult refused;
    refused.failure = platform::OpenFailure::kOwnTerminal;
    refused.path = path;
    const std::string reason = platform::DescribeOpenFailure(refused);
    view.Apply(index, JobEvent{.kind = JobEvent::Kind::kMessage,
                               .text = engine::text::kPortOpenError,
                               .detail = reason,
                               .error = true});
    JobEvent result{.kind = JobEvent::Kind::kResult};
    result.result =
        JobResult{.exitStatus = kExitPortError, .outcome = "port-error", .reason = reason};
    view.Apply(index, result);
}

// A job that ended, or never started, without telling its result: nothing
// when it told one.
void EndWithout(JobsView& view, std::size_t index, const JobResult& result) {
    if (view.Jobs()[index].result) return;
    JobEvent e{.kind = JobEvent::Kind::kResult};
    e.result = result;
    view.Apply(index, e);
    view.Failure(result.reason, index);
}

struct Lane {
    std::unique_ptr<platform::ChildProcess> child;
    std::thread reader;
};

}  // namespace

std::vector<std::string> PortLogPaths(const std::string& file,
                                      const std::vector<std::string>& ports) {
    std::vector<std::string> names;
    for (const std::string& port : ports) names.push_back(FileNamePart(port));
    std::vector<std::string> paths;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const bool shared = std::count_if(names.begin(), names.end(), [&](const std::string& n) {
                                return Folded(n) == Folded(names[i]);
                            }) > 1;
        std::string path = file + "." + names[i];
        if (shared) path += "." + std::to_string(i + 1);
        // A port may be named like another's numbered file ("x.2"): a further
        // number, until the name is free.
        for (int again = 2; taken.count(Folded(path)) != 0; ++again) {
            path =
                file + "." + names[i] + "." + std::to_string(i + 1) + "-" + std::to_string(again);
        }
        taken.insert(Folded(path));
        paths.push_back(path);
    }
    return paths;
}

std::string SamePortTwice(const std::vector<std::string>& ports) {
    std::vector<platform::PortLook> looks;
    for (const std::string& port : ports) looks.push_back(platform::LookAtPort(port));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (looks[i].identity.empty() || looks[i].identity != looks[j].identity) continue;
            return "--port " + ports[j] + " and --port " + ports[i] +
                   " are one port (the same device); give each port once";
        }
    }
    return {};
}

int RunOnManyPorts(const CliOptions& options, const std::string& program) {
    // Before any thread starts: the signals are blocked in all of them.
    platform::EndSignals signals;
    JobsView view(stderr, stdout, ViewMode(options.quiet, options.json, options.verbose),
                  options.ports, TerminalColumns());
    JobLines lines(signals);
    const std::string self = platform::OwnExecutable();

    const std::vector<std::string> logPaths = options.logPath.empty()
                                                  ? std::vector<std::string>(options.ports.size())
                                                  : PortLogPaths(options.logPath, options.ports);
    std::vector<Lane> lanes(options.ports.size());
    std::size_t running = 0;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        // A job has no terminal of its own (its output is ours to read), so
        // it cannot tell this program's terminal from a device: that one is
        // refused here, as a job of its own refuses it.
        const platform::PortLook look = platform::LookAtPort(options.ports[i]);
        if (look.ownTerminal) {
            RefuseOwnTerminal(view, i, look.path);
            continue;
        }
        std::string error = "cannot tell where " + program + " is";
        if (!self.empty()) {
            lanes[i].child =
                platform::ChildProcess::Start(self, JobArguments(options, i, logPaths), error);
        }
        if (!lanes[i].child) {
            EndWithout(view, i, JobResult{.reason = "Cannot start the job: " + error});
            continue;
        }
        try {
            lanes[i].reader = std::thread(ReadJob, std::ref(*lanes[i].child), i, std::ref(lines));
            ++running;
        } catch (const std::system_error&) {
            // Without a reader its output would fill the pipe: end it.
            lanes[i].child->RequestEnd(SIGTERM);
            EndWithout(view, i, ProcessResult(lanes[i].child->Wait()));
            lanes[i].child.reset();
        }
    }

    int endSignal = 0;
    while (running > 0) {
        int signal = signals.Wait(kRefreshMs);
        if (signal != 0 && endSignal == 0) endSignal = signal;
        // Passed on at each request: a job that missed the first still ends.
        if (signal != 0) {
            for (Lane& lane : lanes) {
                if (lane.child) lane.child->RequestEnd(signal);
            }
        }
        for (JobLines::Line& line : lines.Take()) {
            Lane& lane = lanes[line.index];
            if (!line.end) {
                // A line that is no event of the job says nothing.
                if (auto event = ParseJobEvent(line.text)) view.Apply(line.index, *event);
                continue;
            }
            lane.reader.join();
            EndWithout(view, line.index, ProcessResult(lane.child->Wait()));
            lane.child.reset();
            --running;
        }
        view.Refresh(JobsView::Clock::now(), TerminalColumns());
    }
    int status = view.Finish();
    return endSignal != 0 ? platform::ExitStatusForSignal(endSignal) : status;
}

}  // namespace velstro::cli
