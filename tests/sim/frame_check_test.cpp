/*
 * Tests for ByteSum and CheckFrame, run on frames that BuildFrame makes with a number and a
 * last-frame flag. The cases check that the sum wraps at 16 bits, that the block byte holds the
 * frame number's low byte, and that the last flag is needed exactly on the last frame. Each
 * damaged field must give its own FrameVerdict.
 */
#include "sim/frame_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/sim/test_host.h"

namespace velstro::sim {
namespace {

using testing::BuildFrame;

TEST(ByteSumTest, IsTakenModulo65536) {
    // 512 bytes of 0xFF sum to 130560, which is 0x1FE00; keeping 16 bits leaves 0xFE00.
    EXPECT_EQ(ByteSum(std::vector<std::uint8_t>(512, 0xFF)), 0xFE00);
    // 0x61+0x62+0x63 is 294, which is 0x126.
    EXPECT_EQ(ByteSum(std::vector<std::uint8_t>{0x61, 0x62, 0x63}), 0x0126);
}

TEST(CheckFrameTest, BlockByteCarriesTheLowByteOfTheFrameNumber) {
    const std::vector<std::uint8_t> data(512, 0x5A);
    // 256 and 257 have low bytes 0 and 1, so they check that the block byte wraps.
    for (int number : {1, 255, 256, 257, 511}) {
        EXPECT_EQ(CheckFrame(BuildFrame(data, number, false), number, 512), FrameVerdict::kGood)
            << "frame " << number;
    }
    // Frame 512 of 512 is good only with its last flag set.
    EXPECT_EQ(CheckFrame(BuildFrame(data, 512, true), 512, 512), FrameVerdict::kGood);
}

struct Fault {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    FrameVerdict verdict;
};

class CheckFrameFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(CheckFrameFaultTest, FindsTheFault) {
    // In this 512-byte frame the cases below treat offset 2 as the start mark, 5 as the last flag,
    // 9 as the block byte (here 7), 11 as part of the length, 12 to 523 as data, 524 to 525 as the
    // sum and 526 as the end mark.
    std::vector<std::uint8_t> frame = BuildFrame(std::vector<std::uint8_t>(512, 0x33), 7, false);
    GetParam().spoil(frame);
    FrameVerdict got = CheckFrame(frame, 7, 512);
    EXPECT_EQ(got, GetParam().verdict)
        << "expected " << VerdictName(GetParam().verdict) << ", came " << VerdictName(got);
}

// Each case damages one field, and CheckFrame must report that field's verdict.
INSTANTIATE_TEST_SUITE_P(
    Fields, CheckFrameFaultTest,
    ::testing::Values(
        Fault{"StartMark", [](auto& f) { f[2] = 0xFE; }, FrameVerdict::kBadStartMark},
        Fault{"ZeroAfterMark", [](auto& f) { f[4] = 0x01; }, FrameVerdict::kBadHeader},
        Fault{"FirstBlockByte", [](auto& f) { f[8] = 0x01; }, FrameVerdict::kBadHeader},
        Fault{"LastFlagTooEarly", [](auto& f) { f[5] = 0x01; }, FrameVerdict::kBadFlag},
        Fault{"BlockNumber", [](auto& f) { f[9] = 8; }, FrameVerdict::kBadBlock},
        Fault{"Length", [](auto& f) { f[11] = 0x01; }, FrameVerdict::kBadLength},
        Fault{"ShortData", [](auto& f) { f.erase(f.begin() + 12); }, FrameVerdict::kBadLength},
        Fault{"SumHigh", [](auto& f) { f[524] ^= 0x10; }, FrameVerdict::kBadSum},
        Fault{"DataByte", [](auto& f) { f[100] ^= 0x01; }, FrameVerdict::kBadSum},
        Fault{"EndMark", [](auto& f) { f[526] = 0x00; }, FrameVerdict::kBadEndMark}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(CheckFrameTest, LastFrameWithoutItsFlagIsBad) {
    const std::vector<std::uint8_t> data(512, 0);
    EXPECT_EQ(CheckFrame(BuildFrame(data, 512, false), 512, 512), FrameVerdict::kBadFlag);
}

}  // namespace
}  // namespace velstro::sim
