/*
 * Turns one job's stream of flat JSON lines into a PortJob record, then summarises many records.
 * From those records it gives a result text, a total line and a combined exit status. ApplyJobLine
 * updates phase, progress, failure and outcome event by event, and returns any text meant for a
 * person. EndJob covers a process that ended without a result event. The remaining functions only
 * read the records. failure keeps the first cause noted, unless a "done" or "interrupted" result
 * replaces it.
 */
#include "cli/port_jobs.h"

#include <algorithm>

#include "cli/cli_job.h"
#include "cli/terminal_text.h"

namespace velstro::cli {

namespace {

// A member that is missing or not a string yields empty, so callers treat absent and mistyped
// alike.
std::string Text(const JsonMembers& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    const std::string* text = std::get_if<std::string>(&it->second);
    return text != nullptr ? *text : std::string();
}

double Number(const JsonMembers& o, const char* key, double otherwise) {
    auto it = o.find(key);
    if (it == o.end()) return otherwise;
    const double* number = std::get_if<double>(&it->second);
    return number != nullptr ? *number : otherwise;
}

// The meter's units are literals; the progress line keeps a pointer to one.
const char* Unit(const std::string& unit) {
    // Any other unit, a missing one included, shows as bytes.
    return unit == "characters" ? "characters" : "bytes";
}

void NoteFailure(PortJob& job, const std::string& text) {
    // The first cause noted wins; later ones are dropped.
    if (job.failure.empty()) job.failure = text;
}

}  // namespace

std::string ApplyJobLine(PortJob& job, const std::string& line) {
    auto parsed = ParseFlatJson(line);
    // Once a job has ended, its further lines change nothing, so a result stays final.
    if (!parsed || job.ended) return {};
    const JsonMembers& o = *parsed;
    const std::string event = Text(o, "event");
    if (event == "phase") {
        // A missing phase keeps the current one. Progress is reset so that the previous phase's
        // numbers never show under the new phase.
        job.phase = static_cast<int>(Number(o, "phase", job.phase));
        job.progress = PhaseProgress{};
        job.progress.phase = job.phase;
    } else if (event == "progress") {
        PhaseProgress& p = job.progress;
        p.phase = static_cast<int>(Number(o, "phase", job.phase));
        p.percent = static_cast<int>(Number(o, "percent", 0));
        p.done = static_cast<std::int64_t>(Number(o, "done", 0));
        p.total = static_cast<std::int64_t>(Number(o, "total", 0));
        p.unit = Unit(Text(o, "unit"));
        p.perSecond = Number(o, "per_second", 0);
        // A missing estimate becomes -1, kept apart from a real zero seconds left.
        p.secondsLeft = Number(o, "seconds_left", -1);
    } else if (event == "message") {
        std::string text = Text(o, "text");
        std::string detail = Text(o, "detail");
        if (Text(o, "kind") == "error") {
            // Only error messages record a failure, joined with their detail as "text: detail".
            NoteFailure(job, detail.empty() ? text : text + ": " + detail);
        }
        // Each is one line, whatever a name in it holds.
        text = ShownText(text, false);
        return detail.empty() ? text : text + "\n" + ShownText(detail, false);
    } else if (event == "hint" || event == "warning") {
        return ShownText(Text(o, "text"), false);
    } else if (event == "result") {
        job.ended = true;
        // A result without exit_status counts as kExitFailed.
        job.exitStatus = static_cast<int>(Number(o, "exit_status", kExitFailed));
        job.outcome = Text(o, "outcome");
        if (job.outcome == "done") {
            // A completed result clears any error reported earlier.
            job.failure.clear();
        } else if (job.outcome == "interrupted") {
            std::string signal = Text(o, "signal");
            job.failure = signal.empty() ? "interrupted" : "interrupted by " + signal;
        } else {
            // The reason is noted before the outcome, so the bare outcome name (e.g. "port-error")
            // is used only when no error and no reason were given.
            NoteFailure(job, Text(o, "reason"));
            NoteFailure(job, job.outcome);
        }
    }
    return {};
}

void EndJob(PortJob& job, int exitStatus) {
    if (job.ended) return;
    job.ended = true;
    // An exit of 0 without a result still fails: the status becomes kExitFailed and the failure
    // reads "...(exit status 0)".
    job.exitStatus = exitStatus == 0 ? kExitFailed : exitStatus;
    job.outcome = "failed";
    NoteFailure(job,
                "the job ended without a result (exit status " + std::to_string(exitStatus) + ")");
}

bool Flashed(const PortJob& job) {
    // All three must hold; an exit status of kExitDone with any other outcome is not a flashed
    // device.
    return job.ended && job.exitStatus == kExitDone && job.outcome == "done";
}

std::string ResultText(const PortJob& job) {
    if (Flashed(job)) return "flashed";
    return job.failure.empty() ? std::string("failed") : job.failure;
}

std::string TotalLine(const std::vector<PortJob>& jobs) {
    auto flashed = std::count_if(jobs.begin(), jobs.end(), Flashed);
    std::string line = std::to_string(flashed) + " of " + std::to_string(jobs.size()) +
                       (jobs.size() == 1 ? " device" : " devices") + " flashed";
    for (const PortJob& job : jobs) {
        // Each job not flashed is appended in port order with its reason.
        if (!Flashed(job)) line += "; " + job.port + ": " + ResultText(job);
    }
    return line;
}

int WorstStatus(const std::vector<PortJob>& jobs) {
    int worst = kExitDone;
    for (const PortJob& job : jobs) {
        int status = Flashed(job) ? kExitDone : job.exitStatus;
        // A job whose status is kExitDone but that was not flashed is counted as kExitFailed, so
        // it still raises the worst status.
        if (status == kExitDone && !Flashed(job)) status = kExitFailed;
        worst = std::max(worst, status);
    }
    return worst;
}

}  // namespace velstro::cli
