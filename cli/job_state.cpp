/*
 * Folds a job's events into a JobState and derives from such states the results, texts and exit
 * statuses the CLI reports. Apply is the only writer and stops changing a state once it holds a
 * result. RunResult and ProcessResult build that result for the job run in this process or for a
 * job process that told none. Flashed, ResultText, TotalLine and WorstStatus read the states for
 * the summary.
 */
#include "cli/job_state.h"

#include <algorithm>

#include "engine/phase_text.h"
#include "engine/upload_job.h"
#include "platform/end_signals.h"

namespace velstro::cli {

std::string PhaseName(int phase) {
    const char* text = PhaseText(phase);
    return text != nullptr ? std::string("\"") + text + "\"" : "phase " + std::to_string(phase);
}

void Apply(JobState& job, const JobEvent& e) {
    if (job.result) return;
    switch (e.kind) {
        case JobEvent::Kind::kPhase:
            // Phases without a text are ignored, so job.phase only holds a named phase; a new
            // phase resets progress to zero for it.
            if (PhaseText(e.phase) == nullptr) return;
            job.phase = e.phase;
            if (e.phase == kPhaseSendingLoader) job.flashAtStake = true;
            job.progress = PhaseProgress{};
            job.progress.phase = e.phase;
            break;
        case JobEvent::Kind::kProgress:
            // Progress for any phase other than the current one is dropped.
            if (e.progress.phase == job.phase) job.progress = e.progress;
            break;
        case JobEvent::Kind::kMessage:
            if (!e.error) break;
            job.lastError = e.text;
            job.lastErrorDetail = e.detail;
            // firstError is set once and keeps the first error, while lastError and
            // lastErrorDetail follow every later one.
            if (job.firstError.empty()) {
                job.firstError = e.detail.empty() ? e.text : e.text + ": " + e.detail;
            }
            break;
        case JobEvent::Kind::kWarning:
            job.notices.push_back(e.text);
            break;
        case JobEvent::Kind::kHint:
            break;
        case JobEvent::Kind::kResult:
            job.result = e.result;
            break;
    }
}

JobResult RunResult(const JobState& job, const JobEnd& end) {
    JobResult r;
    r.reason = job.lastErrorDetail;
    // Checked in order: an engine end status, then a signal, then a timeout, then a finished
    // phase; when none applies, the result keeps its default status and outcome with the last
    // error detail as its reason.
    if (end.endStatus >= 0) {
        // The engine's "Port Open Error" carries the port's reason.
        r.exitStatus = end.endStatus;
        r.outcome = "port-error";
    } else if (end.signal != 0) {
        r.exitStatus = platform::ExitStatusForSignal(end.signal);
        r.outcome = "interrupted";
        r.signal = platform::SignalName(end.signal);
        r.reason.clear();
    } else if (end.timedOut) {
        r.outcome = "timeout";
        r.reason = job.lastError;
    } else if (job.phase == kPhaseFinished) {
        r.exitStatus = kExitDone;
        r.outcome = "done";
        r.reason.clear();
    }
    return r;
}

JobResult ProcessResult(int exitStatus) {
    JobResult r;
    // A process that ended with the done status but told no result still counts as failed.
    r.exitStatus = exitStatus == kExitDone ? kExitFailed : exitStatus;
    r.reason = "the job ended without a result (exit status " + std::to_string(exitStatus) + ")";
    return r;
}

bool Flashed(const JobState& job) {
    return job.result && job.result->exitStatus == kExitDone && job.result->outcome == "done";
}

std::string ResultText(const JobState& job) {
    if (Flashed(job)) return "flashed";
    if (job.result && job.result->outcome == "interrupted") {
        return job.result->signal.empty() ? "interrupted" : "interrupted by " + job.result->signal;
    }
    if (!job.firstError.empty()) return job.firstError;
    if (job.result && !job.result->reason.empty()) return job.result->reason;
    if (job.result && !job.result->outcome.empty()) return job.result->outcome;
    return "failed";
}

std::string TotalLine(const std::vector<JobState>& jobs) {
    auto flashed = std::count_if(jobs.begin(), jobs.end(), Flashed);
    std::string line = std::to_string(flashed) + " of " + std::to_string(jobs.size()) +
                       (jobs.size() == 1 ? " device" : " devices") + " flashed";
    for (const JobState& job : jobs) {
        if (!Flashed(job)) line += "; " + job.port + ": " + ResultText(job);
    }
    return line;
}

int WorstStatus(const std::vector<JobState>& jobs) {
    int worst = kExitDone;
    for (const JobState& job : jobs) {
        if (Flashed(job)) continue;
        const int status = job.result ? job.result->exitStatus : kExitFailed;
        // An unflashed job with no result, or with the done status, counts as kExitFailed, so the
        // worst is never kExitDone while any job failed.
        worst = std::max(worst, status == kExitDone ? kExitFailed : status);
    }
    return worst;
}

// Ctrl-C must not leave the person guessing what became of the device.
std::string CancelText(const JobState& job, int signal) {
    std::string text = std::string("Cancelled (") + platform::SignalName(signal) + ")";
    // Phase 0 is the state before any phase event arrived, which the text takes as the port not
    // yet opened.
    if (job.phase == 0) return text + " before the port was opened: the device was not touched.";
    text += " while " + PhaseName(job.phase);
    // Once the loader goes, it may erase the flash on its own.
    if (!job.flashAtStake) return text + ": the device's flash was not touched.";
    return text + ": the device's flash may be erased or half written; run the upload again.";
}

}  // namespace velstro::cli
