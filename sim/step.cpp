/*
 * Converts job steps to and from their STEP[:INDEX] text through one name table indexed by the
 * Step value. FormatStepPoint adds an index only for loader and frame, and ParseStepPoint reads
 * that same form back, checking each index range.
 */
#include "sim/step.h"

#include <array>
#include <charconv>
#include <ostream>

#include "sim/protocol_bytes.h"

namespace velstro::sim {

namespace {

// Order must match the Step enumerators, since both StepName and ParseStepPoint turn a table
// position into a Step.
constexpr std::array<std::string_view, 7> kNames = {
    "sync", "after-sync", "loader", "erase", "before-ready", "frame", "after-last-frame",
};

bool TakesIndex(Step step) {
    return step == Step::kLoader || step == Step::kFrame;
}

}  // namespace

std::string_view StepName(Step step) {
    // at() throws std::out_of_range for a value past the seven names.
    return kNames.at(static_cast<std::size_t>(step));
}

std::string FormatStepPoint(const StepPoint& point) {
    std::string text(StepName(point.step));
    if (TakesIndex(point.step)) text += ":" + std::to_string(point.index);
    return text;
}

std::optional<StepPoint> ParseStepPoint(std::string_view text) {
    // With no ':' find gives npos, so name is the whole text and no index is read.
    std::string_view name = text.substr(0, text.find(':'));
    std::optional<int> index;
    if (name.size() < text.size()) {
        std::string_view digits = text.substr(name.size() + 1);
        int value = 0;
        // from_chars takes a leading '-' but not '+', so "loader:-1" parses and is refused below,
        // while "frame:+3", "frame:" and "frame:3x" all fail here.
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
            return std::nullopt;
        }
        index = value;
    }
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] != name) continue;
        auto step = static_cast<Step>(i);
        if (!TakesIndex(step)) {
            if (index) return std::nullopt;
            return StepPoint{step, 0};
        }
        if (step == Step::kLoader) {
            // "loader" alone means loader byte 1; "loader:0" is kept, the length's first byte.
            int k = index.value_or(1);
            if (k < 0 || k > protocol::kMaxLoaderLength) return std::nullopt;
            return StepPoint{step, k};
        }
        // A frame needs its index, 1 to 512; "frame" alone or "frame:0" gives nothing.
        if (!index || *index < 1 || *index > protocol::kBlockCount) return std::nullopt;
        return StepPoint{step, *index};
    }
    // No name in the table matched.
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const StepPoint& point) {
    return out << FormatStepPoint(point);
}

}  // namespace velstro::sim
