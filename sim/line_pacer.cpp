/*
 * Computes LinePacer's slot times: each slot is the busy run's anchor plus the time of the whole
 * byte count so far, so per-byte rounding never accumulates.
 */
#include "sim/line_pacer.h"

namespace velstro::sim {

LinePacer::Clock::duration LinePacer::Offset(std::int64_t bytes) const {
    using std::chrono::nanoseconds;
    // Example: at 3840 bytes per second, byte 3840 lies 3840 * 1e9 / 3840 = 1,000,000,000 ns after
    // the anchor.
    return std::chrono::duration_cast<Clock::duration>(nanoseconds(bytes * 1'000'000'000 / rate_));
}

LinePacer::Clock::time_point LinePacer::Next(Clock::time_point earliest) const {
    Clock::time_point free = anchor_ + Offset(reserved_);
    // A fresh pacer, or a line already free before `earliest`, gives `earliest`; otherwise the
    // first free slot.
    return reserved_ == 0 || earliest > free ? earliest : free;
}

LinePacer::Clock::time_point LinePacer::Reserve(Clock::time_point earliest) {
    if (reserved_ == 0 || earliest > anchor_ + Offset(reserved_)) {
        // The line has been idle: a new busy run starts here.
        anchor_ = earliest;
        reserved_ = 0;
    }
    // Hands out the slot at index reserved_, then counts it, so the next call gets the following
    // slot.
    return anchor_ + Offset(reserved_++);
}

}  // namespace velstro::sim
