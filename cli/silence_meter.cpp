/*
 * Resets on the first check or on a new answer. Otherwise each gap adds at most maxStep_ and
 * counts as settled only if it is no longer than that.
 */
#include "cli/silence_meter.h"

#include <algorithm>

namespace velstro::cli {

void SilenceMeter::Observe(Clock::time_point now, std::uint64_t answers) {
    if (!started_ || answers != answers_) {
        started_ = true;
        answers_ = answers;
        lastCheck_ = now;
        silent_ = {};
        settled_ = false;
        return;
    }
    const Clock::duration gap = std::max(now - lastCheck_, Clock::duration::zero());
    lastCheck_ = now;
    settled_ = gap <= maxStep_;
    // With a 1-second step, a 30-second gap adds 1 second.
    silent_ += std::min(gap, maxStep_);
}

}  // namespace velstro::cli
