/*
 * Runs one flashing job per port side by side and folds their results into a single exit status.
 * It also derives a distinct trace file name for each port, and rejects a port given twice under
 * different names. RunOnManyPorts starts every lane with its own arguments and trace path. It then
 * loops until no lane runs: it waits for a signal, passes any signal on, pumps job output into the
 * view and redraws. PortLogPaths compares names with ASCII case folded. SamePortTwice compares the
 * platform's identity of each port.
 */
#include "cli/many_ports.h"

#include <algorithm>
#include <set>

#include "cli/console.h"
#include "cli/job_lanes.h"
#include "cli/jobs_view.h"
#include "cli/terminal_text.h"
#include "platform/end_signals.h"
#include "platform/port_names.h"

namespace velstro::cli {

namespace {

// How long each wait for a signal lasts before the loop pumps job output and redraws anyway.
constexpr int kRefreshMs = 100;

// Names as a file system without case compares them.
std::string Folded(std::string name) {
    for (char& c : name) {
        // Only ASCII letters fold; other bytes stay as they are, so names differing only in
        // non-ASCII case count as distinct.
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
        // For example, a base name "tty.usb serial" becomes "tty.usb_serial".
        if (!plain) c = '_';
    }
    // A path ending in a slash leaves an empty base name, which would give a file name ending in a
    // bare dot.
    return name.empty() ? "port" : name;
}

}  // namespace

std::vector<std::string> PortLogPaths(const std::string& file,
                                      const std::vector<std::string>& ports) {
    std::vector<std::string> names;
    for (const std::string& port : ports) names.push_back(FileNamePart(port));
    std::vector<std::string> paths;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // The count includes port i itself, so "> 1" means at least one other port folds to the
        // same name.
        const bool shared = std::count_if(names.begin(), names.end(), [&](const std::string& n) {
                                return Folded(n) == Folded(names[i]);
                            }) > 1;
        std::string path = file + "." + names[i];
        // Every sharer gets its 1-based position, the first one included: with file "t", ports
        // "a/ttyUSB0" and "b/ttyUSB0" give "t.ttyUSB0.1" and "t.ttyUSB0.2".
        if (shared) path += "." + std::to_string(i + 1);
        // A port may be named like another's numbered file ("x.2"): a further
        // number, until the name is free.
        for (int again = 2; taken.count(Folded(path)) != 0; ++again) {
            // With file "t" and ports "a/x", "b/x", "x.2", the third port's "t.x.2" is already
            // taken by the second, so it becomes "t.x.2.3-2"; each new try is checked again.
            path =
                file + "." + names[i] + "." + std::to_string(i + 1) + "-" + std::to_string(again);
        }
        // The folded form is stored, so every later path is compared without regard to ASCII case.
        taken.insert(Folded(path));
        paths.push_back(path);
    }
    return paths;
}

std::string SamePortTwice(const std::vector<std::string>& ports) {
    std::vector<platform::PortLook> looks;
    // Each port is looked at once, before the pairwise comparison.
    for (const std::string& port : ports) looks.push_back(platform::LookAtPort(port));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            // A port with an empty identity is never reported. Since j < i, each pair is checked
            // once, and the earlier port is named first.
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
    JobLanes lanes(signals, program);
    lanes.RecordSilentEnds(options);

    // Without --log, every job gets an empty trace path, so logPaths[i] exists for each port.
    const std::vector<std::string> logPaths = options.logPath.empty()
                                                  ? std::vector<std::string>(options.ports.size())
                                                  : PortLogPaths(options.logPath, options.ports);
    for (std::size_t i = 0; i < options.ports.size(); ++i) {
        lanes.Start(view, i, JobArguments(options, options.ports[i], logPaths[i]));
    }

    int endSignal = 0;
    while (lanes.Running() > 0) {
        int signal = signals.Wait(kRefreshMs);
        // Only the first signal is kept for the exit status; later ones are still passed on below.
        if (signal != 0 && endSignal == 0) endSignal = signal;
        // Passed on at each request: a job that missed the first still ends.
        if (signal != 0) lanes.RequestEnd(signal);
        lanes.Pump(view);
        view.Refresh(JobsView::Clock::now(), TerminalColumns());
    }
    int status = view.Finish();
    // A received signal overrides the jobs' combined status, even when every job completed.
    return endSignal != 0 ? platform::ExitStatusForSignal(endSignal) : status;
}

}  // namespace velstro::cli
