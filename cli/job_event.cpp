/*
 * Turns a JobEvent into one line of JSON and back: the form a job process writes and JobLanes
 * reads. EventName gives each kind its name and KindNamed finds a kind by trying every name, so
 * the two directions cannot disagree. JsonLine writes only the members a kind uses; ParseJobEvent
 * reads a flat object and gives every missing member a default.
 */
#include "cli/job_event.h"

#include "cli/json_read.h"
#include "cli/json_text.h"

namespace velstro::cli {

namespace {

const char* EventName(JobEvent::Kind kind) {
    switch (kind) {
        case JobEvent::Kind::kPhase:
            return "phase";
        case JobEvent::Kind::kProgress:
            return "progress";
        case JobEvent::Kind::kMessage:
            return "message";
        case JobEvent::Kind::kHint:
            return "hint";
        case JobEvent::Kind::kWarning:
            return "warning";
        case JobEvent::Kind::kResult:
            // kResult breaks out to the final return, so a value outside the enum is also named
            // "result".
            break;
    }
    return "result";
}

std::optional<JobEvent::Kind> KindNamed(const std::string& name) {
    for (auto kind : {JobEvent::Kind::kPhase, JobEvent::Kind::kProgress, JobEvent::Kind::kMessage,
                      JobEvent::Kind::kHint, JobEvent::Kind::kWarning, JobEvent::Kind::kResult}) {
        if (name == EventName(kind)) return kind;
    }
    // A name that matches no kind gives nullopt, which makes ParseJobEvent drop the line.
    return std::nullopt;
}

// The meter's units are literals; the progress keeps a pointer to one.
const char* Unit(const std::string& unit) {
    // Any other unit, a missing one included, reads as bytes.
    return unit == "characters" ? "characters" : "bytes";
}

}  // namespace

std::string JsonLine(const JobEvent& e, const std::string* port) {
    JsonObject o;
    if (port != nullptr) o.Add("port", *port);
    o.Add("event", EventName(e.kind)).Add("t", e.t, 3);
    switch (e.kind) {
        case JobEvent::Kind::kPhase:
            o.Add("phase", e.phase).Add("text", e.text);
            break;
        case JobEvent::Kind::kProgress: {
            const PhaseProgress& p = e.progress;
            o.Add("phase", p.phase).Add("percent", p.percent);
            // done, total and unit go out only when the total is known, that is above 0.
            if (p.total > 0) o.Add("done", p.done).Add("total", p.total).Add("unit", p.unit);
            if (p.perSecond > 0) o.Add("per_second", p.perSecond, 1);
            // A negative seconds_left, not yet known, is left out, and ParseJobEvent reads its
            // absence back as -1.
            if (p.secondsLeft >= 0) o.Add("seconds_left", p.secondsLeft, 1);
            break;
        }
        case JobEvent::Kind::kMessage:
            o.Add("kind", e.error ? "error" : "information").Add("text", e.text);
            if (!e.detail.empty()) o.Add("detail", e.detail);
            break;
        case JobEvent::Kind::kHint:
            o.Add("phase", e.phase).Add("text", e.text);
            break;
        case JobEvent::Kind::kWarning:
            o.Add("text", e.text);
            break;
        case JobEvent::Kind::kResult:
            o.Add("exit_status", e.result.exitStatus).Add("outcome", e.result.outcome);
            if (!e.result.signal.empty()) o.Add("signal", e.result.signal);
            if (!e.result.reason.empty()) o.Add("reason", e.result.reason);
            break;
    }
    return o.Text();
}

std::optional<JobEvent> ParseJobEvent(const std::string& line) {
    const auto members = ParseFlatJson(line);
    if (!members) return std::nullopt;
    const JsonMembers& o = *members;
    // A line that is not a flat JSON object, or whose event names no kind, is no event.
    const auto kind = KindNamed(TextMember(o, "event").value_or(""));
    if (!kind) return std::nullopt;
    JobEvent e;
    e.kind = *kind;
    e.t = NumberMember(o, "t").value_or(0);
    // Numbers come as doubles and are cut to integers; phase is read for every kind, and a
    // progress copies it.
    e.phase = static_cast<int>(NumberMember(o, "phase").value_or(0));
    e.text = TextMember(o, "text").value_or("");
    e.detail = TextMember(o, "detail").value_or("");
    e.error = TextMember(o, "kind").value_or("") == "error";
    if (e.kind == JobEvent::Kind::kProgress) {
        PhaseProgress& p = e.progress;
        p.phase = e.phase;
        p.percent = static_cast<int>(NumberMember(o, "percent").value_or(0));
        p.done = static_cast<std::int64_t>(NumberMember(o, "done").value_or(0));
        p.total = static_cast<std::int64_t>(NumberMember(o, "total").value_or(0));
        p.unit = Unit(TextMember(o, "unit").value_or(""));
        p.perSecond = NumberMember(o, "per_second").value_or(0);
        p.secondsLeft = NumberMember(o, "seconds_left").value_or(-1);
    }
    if (e.kind == JobEvent::Kind::kResult) {
        // A result line without exit_status counts as a failure, kExitFailed.
        e.result.exitStatus = static_cast<int>(NumberMember(o, "exit_status").value_or(3));
        e.result.outcome = TextMember(o, "outcome").value_or("");
        e.result.reason = TextMember(o, "reason").value_or("");
        e.result.signal = TextMember(o, "signal").value_or("");
    }
    return e;
}

}  // namespace velstro::cli
