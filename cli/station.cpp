#include "cli/station.h"

#include <map>
#include <set>

#include "cli/adapter_pattern.h"
#include "cli/console.h"
#include "cli/job_lanes.h"
#include "cli/jobs_view.h"
#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "platform/adapter_watch.h"
#include "platform/console_text.h"
#include "platform/end_signals.h"

namespace velstro::cli {

namespace {

constexpr int kRefreshMs = 100;

using platform::AdapterEvent;

// {"event":"adapter","action":"added","port":"/dev/ttyUSB0",
//  "stable_name":"/dev/serial/by-id/...","usb_serial":"A50285BI"}; the last
// two only when the system tells them.
std::string AdapterJson(const AdapterEvent& e) {
    JsonObject o;
    o.Add("event", "adapter")
        .Add("action", e.action == AdapterEvent::Action::kAdded ? "added" : "removed")
        .Add("port", e.node);
    if (!e.stableNames.empty()) o.Add("stable_name", e.stableNames.front());
    if (!e.usbSerial.empty()) o.Add("usb_serial", e.usbSerial);
    return o.Text();
}

// "/dev/ttyUSB0 (/dev/serial/by-id/usb-FTDI_...)"
std::string AdapterName(const AdapterEvent& e) {
    return e.stableNames.empty() ? e.node : e.node + " (" + e.stableNames.front() + ")";
}

class Station {
  public:
    Station(const CliOptions& options, JobsView& view, JobLanes& lanes)
        : options_(options), view_(view), lanes_(lanes) {}

    void TakePresent(std::vector<AdapterEvent> present) {
        for (AdapterEvent& e : present) {
            if (!AdapterChosen(options_.watchPatterns, e)) continue;
            if (options_.watchPresent) {
                Added(e);
                continue;
            }
            view_.Note(AdapterName(e) +
                       " is plugged in already: not flashed (see --watch-present)");
            plugged_.emplace(e.node, std::move(e));
        }
    }

    void Take(const AdapterEvent& e) {
        if (e.action == AdapterEvent::Action::kAdded) {
            if (AdapterChosen(options_.watchPatterns, e)) Added(e);
            return;
        }
        // A device that is gone has lost its stable names: the ones it came
        // with tell it.
        auto found = plugged_.find(e.node);
        if (found == plugged_.end()) return;
        AdapterEvent gone = found->second;
        gone.action = AdapterEvent::Action::kRemoved;
        plugged_.erase(found);
        waiting_.erase(e.node);
        Json(AdapterJson(gone));
        view_.Note(AdapterName(gone) + " unplugged");
    }

    // A job ended: the adapter plugged in again meanwhile gets its job now.
    void Ended(std::size_t row) {
        const std::string port = view_.Jobs()[row].port;
        if (waiting_.erase(port) != 0 && plugged_.count(port) != 0) StartJob(port);
    }

  private:
    void Added(const AdapterEvent& e) {
        plugged_[e.node] = e;
        Json(AdapterJson(e));
        view_.Note(AdapterName(e) + " plugged in");
        StartJob(e.node);
    }

    void StartJob(const std::string& port) {
        const std::size_t row = view_.Row(port);
        // Never two jobs on one port: the one there ends first (it may be
        // about to find its adapter gone).
        if (lanes_.RowRunning(row)) {
            waiting_.insert(port);
            return;
        }
        view_.Restart(row);
        lanes_.Start(view_, row, JobArguments(options_, port));
    }

    void Json(const std::string& line) {
        if (!options_.json) return;
        platform::WriteText(stdout, line + "\n");
        std::fflush(stdout);
    }

    const CliOptions& options_;
    JobsView& view_;
    JobLanes& lanes_;
    std::map<std::string, AdapterEvent> plugged_;  // chosen adapters now in, by node
    std::set<std::string> waiting_;                // plugged in again during a job
};

}  // namespace

int RunStation(const CliOptions& options, const std::string& program) {
    // Before any thread starts: the signals are blocked in all of them.
    platform::EndSignals signals;
    std::string error;
    std::unique_ptr<platform::AdapterWatch> watch =
        options.watchEvents.empty()
            ? platform::AdapterWatch::Start(error)
            : platform::AdapterWatch::FromScript(options.watchEvents, error);
    if (!watch) {
        platform::WriteText(stderr, program + ": --watch: " + ShownText(error, false) + "\n");
        return kExitFailed;
    }
    JobsView view(stderr, stdout, ViewMode(options.quiet, options.json, false), {},
                  TerminalColumns());
    view.KeepCounts();
    JobLanes lanes(signals, program);
    lanes.RecordSilentEnds(options);
    Station station(options, view, lanes);
    view.Note("Waiting for adapters (" + watch->Source() + "); Ctrl-C ends.");
    if (!watch->StableNames()) {
        // A pattern over /dev/serial names would wait for ever, silently.
        for (const std::string& pattern : options.watchPatterns) {
            if (pattern.rfind("/dev/serial/", 0) == 0) {
                view.Note("No stable names without udev: '" + pattern +
                          "' can match no adapter; choose by device, e.g. '/dev/ttyUSB*'.");
                break;
            }
        }
    }
    station.TakePresent(watch->Present());

    int endSignal = 0;
    while (endSignal == 0 || lanes.Running() > 0) {
        // Once ending, adapters that come are left alone.
        const int signal = signals.Wait(kRefreshMs, endSignal == 0 ? watch->Descriptor() : -1);
        if (signal != 0 && endSignal == 0) endSignal = signal;
        // Passed on at each request: a job that missed the first still ends.
        if (signal != 0) lanes.RequestEnd(signal);
        if (endSignal == 0) {
            for (const platform::AdapterEvent& e : watch->Take()) station.Take(e);
        }
        for (std::size_t row : lanes.Pump(view)) {
            if (endSignal == 0) station.Ended(row);
        }
        view.Refresh(JobsView::Clock::now(), TerminalColumns());
    }
    return view.Finish();
}

}  // namespace velstro::cli
