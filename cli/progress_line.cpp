#include "cli/progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "cli/terminal_text.h"
#include "engine/number_text.h"

namespace velstro::cli {

namespace {

constexpr int kBarWidth = 24;
// Narrower, a bar no longer shows a step of the image's 512 blocks at all.
constexpr int kMinBarWidth = 10;

std::string Rate(const PhaseProgress& p) {
    char buf[32];
    if (std::string_view(p.unit) == "bytes") {
        if (p.perSecond >= 1000) {
            std::snprintf(buf, sizeof buf, "%.1f kB/s", p.perSecond / 1000);
        } else {
            std::snprintf(buf, sizeof buf, "%.0f B/s", p.perSecond);
        }
    } else {
        std::snprintf(buf, sizeof buf, "%.1f %s/s", p.perSecond, p.unit);
    }
    return buf;
}

std::string TimeLeft(double seconds) {
    auto s = static_cast<long long>(std::ceil(seconds));
    char buf[32];
    if (s >= 3600) {
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld left", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(buf, sizeof buf, "%lld:%02lld left", s / 60, s % 60);
    }
    return buf;
}

// Counts never go below zero; a slip must not print a huge number.
std::string Count(std::int64_t n) {
    return GroupedNumber(static_cast<std::uint64_t>(std::max<std::int64_t>(n, 0)));
}

}  // namespace

std::string ProgressLine(const std::string& phaseText, const PhaseProgress& p, int columns) {
    const std::string text = TrimmedRight(phaseText);
    int barWidth = kBarWidth;
    bool withBar = true;
    auto bar = [&] {
        if (!withBar) return std::string();
        int filled = p.percent * barWidth / 100;
        return " [" + std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(barWidth - filled), '-') + "]";
    };
    char percent[8];
    std::snprintf(percent, sizeof percent, " %3d%%", p.percent);
    std::string counts =
        p.total > 0 ? "  " + Count(p.done) + "/" + Count(p.total) + " " + p.unit : "";
    std::string rate = p.perSecond > 0 ? "  " + Rate(p) : "";
    std::string left = p.secondsLeft >= 0 ? "  " + TimeLeft(p.secondsLeft) : "";

    auto line = [&] { return text + bar() + percent + counts + rate + left; };
    if (columns <= 0) return line();
    const auto room = static_cast<std::size_t>(columns > 1 ? columns - 1 : 1);
    auto over = [&] { return line().size() > room; };
    // The least useful goes first: the counts say again what the bar and the
    // percentage say, and the time left follows from the rate.
    if (over()) counts.clear();
    if (over()) left.clear();
    if (over()) {
        const auto excess = static_cast<int>(line().size() - room);
        barWidth = std::max(kMinBarWidth, barWidth - excess);
    }
    if (over()) rate.clear();
    if (over()) withBar = false;
    std::string shown = line();
    if (shown.size() > room) shown.resize(room);
    return shown;
}

}  // namespace velstro::cli
