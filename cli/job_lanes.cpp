/*
 * Runs the jobs of several ports as child processes of this program's own executable, each writing
 * JSON event lines. A reader thread per child cuts that output into lines and queues them in
 * Lines, waking the end signals' wait. The view's thread calls Pump to take the queue, apply each
 * parsed event to the job's row and, at a lane's end mark, join the reader, wait for the child and
 * give the row a result if it told none; EndWithout also writes that record when RecordSilentEnds
 * set a target.
 */
#include "cli/job_lanes.h"

#include <csignal>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>

#include "cli/job_event.h"
#include "cli/job_recorder.h"
#include "cli/terminal_text.h"
#include "engine/messages.h"
#include "loadfile/load_image.h"
#include "platform/open_failure_text.h"
#include "platform/port_names.h"
#include "records/record_store.h"

namespace velstro::cli {

// An option is passed only when it differs from its default: no loader, format auto, a timeout of
// 0 or less, no log and no record target add nothing.
std::vector<std::string> JobArguments(const CliOptions& options, const std::string& port,
                                      const std::string& logPath) {
    // --watch-input: this program's end, or its closing of the job's input,
    // ends the job on every system (see StdinWatch).
    std::vector<std::string> args = {"velstro-cli", "--json",  "--watch-input", "--port",
                                     port,          "--image", options.image};
    if (!options.loader.empty()) args.insert(args.end(), {"--loader", options.loader});
    if (options.imageFormat != loadfile::Format::kAuto) {
        args.insert(args.end(),
                    {"--format", std::string(loadfile::FormatName(options.imageFormat))});
    }
    if (options.timeoutSeconds > 0) {
        args.insert(args.end(), {"--timeout", ShortNumber(options.timeoutSeconds)});
    }
    if (!logPath.empty()) args.insert(args.end(), {"--log", logPath});
    if (!options.recordTarget.empty()) args.insert(args.end(), {"--record", options.recordTarget});
    if (options.recordOptional) args.push_back("--record-optional");
    return args;
}

// Lines from the jobs' outputs, read by one thread per job and taken by the
// view's thread; `end` marks the end of a job's output.
class JobLanes::Lines {
  public:
    struct Line {
        std::size_t lane;
        std::string text;
        bool end;
    };

    explicit Lines(platform::EndSignals& signals) : signals_(signals) {}

    void Put(Line line) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(std::move(line));
        }
        // The lock is released before Wake, so the woken thread can Take at once.
        signals_.Wake();
    }

    std::deque<Line> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swaps the whole queue out under the lock, so the caller works through the lines without
        // holding it while readers go on adding.
        return std::exchange(lines_, {});
    }

  private:
    platform::EndSignals& signals_;
    std::mutex mutex_;
    std::deque<Line> lines_;
};

namespace {

template <typename Queue>
void ReadJob(platform::ChildProcess& child, std::size_t lane, Queue& lines) {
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
            lines.Put({lane, std::move(text), false});
            pending.erase(0, newline + 1);
        }
    }
    if (!pending.empty()) lines.Put({lane, std::move(pending), false});
    lines.Put({lane, {}, true});
}

// What a job tells when its port is this program's own terminal.
void RefuseOwnTerminal(JobsView& view, std::size_t row, const std::string& path) {
    // An OpenResult with kOwnTerminal yields the reason text the port opener gives; the row then
    // gets the port-open message and a port-error result with exit status 1.
    platform::OpenResult refused;
    refused.failure = platform::OpenFailure::kOwnTerminal;
    refused.path = path;
    const std::string reason = platform::DescribeOpenFailure(refused);
    view.Apply(row, JobEvent{.kind = JobEvent::Kind::kMessage,
                             .text = engine::text::kPortOpenError,
                             .detail = reason,
                             .error = true});
    JobEvent result{.kind = JobEvent::Kind::kResult};
    result.result =
        JobResult{.exitStatus = kExitPortError, .outcome = "port-error", .reason = reason};
    view.Apply(row, result);
}

}  // namespace

// A job that ended, or never started, without telling its result: nothing
// when it told one.
void JobLanes::EndWithout(JobsView& view, std::size_t row, const JobResult& result,
                          std::chrono::steady_clock::time_point started) {
    // A row whose job already told its result keeps it: no second result and no second record.
    if (view.Jobs()[row].result) return;
    JobEvent e{.kind = JobEvent::Kind::kResult};
    e.result = result;
    view.Apply(row, e);
    view.Failure(result.reason, row);
    if (recordTarget_.empty()) return;
    std::string error;
    std::unique_ptr<records::RecordStore> store =
        records::OpenRecordStore(recordTarget_, records::StoreUse::kAppend, error);
    if (store) {
        // The record is built from the options RecordSilentEnds kept and the row's port, timed
        // from when the lane started.
        const engine::JobRequest request{loader_, image_, view.Jobs()[row].port, format_};
        JobRecorder recorder(std::move(store), request, started);
        if (recorder.Finish(result, error)) return;
    }
    // Failing to open the store or to finish the record is told on the row, with the store's or
    // recorder's text.
    view.Failure(
        "the row of the job on " + view.Jobs()[row].port + " could not be written: " + error, row);
}

void JobLanes::RecordSilentEnds(const CliOptions& options) {
    recordTarget_ = options.recordTarget;
    loader_ = options.loader.empty() ? kDefaultLoader : options.loader;
    image_ = options.image;
    format_ = options.imageFormat;
}

JobLanes::JobLanes(platform::EndSignals& signals, std::string program)
    : program_(std::move(program)),
      self_(platform::OwnExecutable()),
      lines_(std::make_unique<Lines>(signals)) {}

JobLanes::~JobLanes() {
    // Every child is signalled before any is waited for; then each reader, whose reads end with
    // its child's output, is joined before the child is reaped.
    for (auto& [number, lane] : lanes_) lane.child->RequestEnd(SIGTERM);
    for (auto& [number, lane] : lanes_) {
        if (lane.reader.joinable()) lane.reader.join();
        (void)lane.child->Wait();
    }
}

void JobLanes::Start(JobsView& view, std::size_t row, const std::vector<std::string>& arguments) {
    // A job has no terminal of its own (its output is ours to read), so it
    // cannot tell this program's terminal from a device: that one is refused
    // here, as a job of its own refuses it.
    const std::string& port = view.Jobs()[row].port;
    const platform::PortLook look = platform::LookAtPort(port);
    if (look.ownTerminal) {
        RefuseOwnTerminal(view, row, look.path);
        return;
    }
    std::string error = "cannot tell where " + program_ + " is";
    Lane lane;
    lane.row = row;
    lane.started = std::chrono::steady_clock::now();
    // With no known executable no child starts, and the default error text says why.
    if (!self_.empty()) lane.child = platform::ChildProcess::Start(self_, arguments, error);
    if (!lane.child) {
        EndWithout(view, row, JobResult{.reason = "Cannot start the job: " + error},
                   std::chrono::steady_clock::now());
        return;
    }
    // Lane numbers only grow, so a line queued for an erased lane never reaches a new one.
    const std::size_t number = nextLane_++;
    platform::ChildProcess& child = *lane.child;
    try {
        // The reader holds a reference to the child, which the unique_ptr keeps at one address
        // while the Lane is moved into the map; *lines_ is likewise held by unique_ptr.
        lane.reader = std::thread(ReadJob<Lines>, std::ref(child), number, std::ref(*lines_));
    } catch (const std::system_error&) {
        // Without a reader its output would fill the pipe: end it.
        child.RequestEnd(SIGTERM);
        EndWithout(view, row, ProcessResult(child.Wait()), lane.started);
        return;
    }
    lanes_.emplace(number, std::move(lane));
}

void JobLanes::RequestEnd(int signal) {
    for (auto& [number, lane] : lanes_) lane.child->RequestEnd(signal);
}

bool JobLanes::RowRunning(std::size_t row) const {
    for (const auto& [number, lane] : lanes_) {
        if (lane.row == row) return true;
    }
    return false;
}

std::vector<std::size_t> JobLanes::Pump(JobsView& view) {
    std::vector<std::size_t> ended;
    for (Lines::Line& line : lines_->Take()) {
        auto found = lanes_.find(line.lane);
        // Lines of a lane already erased are skipped.
        if (found == lanes_.end()) continue;
        Lane& lane = found->second;
        if (!line.end) {
            // A line that is no event of the job says nothing.
            if (auto event = ParseJobEvent(line.text)) view.Apply(lane.row, *event);
            continue;
        }
        // The end mark is the reader's last Put, so join returns promptly; the child's exit status
        // then becomes the result only if no result line came before.
        lane.reader.join();
        EndWithout(view, lane.row, ProcessResult(lane.child->Wait()), lane.started);
        ended.push_back(lane.row);
        lanes_.erase(found);
    }
    return ended;
}

}  // namespace velstro::cli
