#pragma once

#include <compare>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace velstro::sim {

// The points of a job at which the device can be told to fall silent or hang
// up, in the order a job passes them.
enum class Step {
    kSync,            // the bit-rate answer is due
    kAfterSync,       // 0x55 has arrived; its 0xAA is due
    kLoader,          // index k >= 1: loader byte k has arrived; 0: the length's first byte
    kErase,           // the loader is complete; the erase report is due
    kBeforeReady,     // the report has gone out; 'R' is due
    kFrame,           // index k: frame k has arrived; its answer is due
    kAfterLastFrame,  // the reply to the last frame has gone out
};

// A step, and for kLoader and kFrame which byte or frame. Ordered as a job
// passes them.
struct StepPoint {
    Step step = Step::kSync;
    int index = 0;

    friend auto operator<=>(const StepPoint&, const StepPoint&) = default;
};

// "sync", "after-sync", "loader", "erase", "before-ready", "frame",
// "after-last-frame".
std::string_view StepName(Step step);

// "frame:12", "loader:3", "erase". Only loader and frame take an index.
std::string FormatStepPoint(const StepPoint& point);

// Reads STEP[:INDEX] as FormatStepPoint writes it. An index is needed for
// frame (1..512) and optional for loader (default 1). Returns nothing when the
// text is not such a point.
std::optional<StepPoint> ParseStepPoint(std::string_view text);

// Writes FormatStepPoint's text, so test failures read well.
std::ostream& operator<<(std::ostream& out, const StepPoint& point);

}  // namespace velstro::sim
