/*
 * Tests for LinePacer, where Reserve(now) gives the start time of the next byte's slot and marks
 * the line busy for ByteTime after it. Bytes reserved back to back add up without rounding drift.
 * Once the line has gone idle, the next byte starts at the requested time.
 */
#include "sim/line_pacer.h"

#include <gtest/gtest.h>

namespace velstro::sim {
namespace {

using namespace std::chrono_literals;
using Clock = LinePacer::Clock;

TEST(LinePacerTest, BackToBackBytesTakeExactlyTheirLineTime) {
    LinePacer pacer;
    const Clock::time_point start{1s};
    Clock::time_point slot{};
    // 3841 reservations at the same instant: the last one starts after 3840 byte times, which must
    // come to exactly one second.
    for (int i = 0; i <= 3840; ++i) slot = pacer.Reserve(start);
    // Byte 3841 starts one second in: no rounding crept in over the run.
    EXPECT_EQ(slot - start, Clock::duration(1s));
}

TEST(LinePacerTest, IdleLineStartsTheNextByteAtOnce) {
    LinePacer pacer;
    const Clock::time_point start{1s};
    pacer.Reserve(start);
    EXPECT_EQ(pacer.Next(start), start + pacer.ByteTime()) << "the line is busy for one byte";
    // Ten milliseconds is past the one busy byte, so the slot is the requested time and the next
    // byte queues one byte time after it.
    EXPECT_EQ(pacer.Reserve(start + 10ms), start + 10ms) << "a byte after a pause waits not";
    EXPECT_EQ(pacer.Reserve(start + 10ms), start + 10ms + pacer.ByteTime());
}

}  // namespace
}  // namespace velstro::sim
