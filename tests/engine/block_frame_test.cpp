/*
 * Tests the block frame builder and SendBlock, which puts one built frame on the line. Build wraps
 * BuildBlockFrame, always passing 0x00 as the first block byte, and returns only the n bytes it
 * reports. In the documented frame the layout is: four 0xFF bytes, 0x00, the last-block flag, two
 * zero bytes, the two block bytes, the data length high byte first, the data, a 16-bit sum high
 * byte first, and a closing 0xFF. A frame is therefore 15 bytes plus its data.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/phases.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace velstro::engine;

std::vector<std::uint8_t> Build(const std::vector<std::uint8_t>& data, int second,
                                std::int16_t flag, int length) {
    FrameArea area;
    std::size_t n = BuildBlockFrame(data.data(), 0x00, second, flag, length, area);
    return {area.begin(), area.begin() + static_cast<std::ptrdiff_t>(n)};
}

TEST(BlockFrame, ShortLastBlockMatchesTheDocumentedBytes) {
    // The sum covers only the data: 0x61 + 0x62 + 0x63 = 294 = 0x0126, sent as 0x01, 0x26; flag 1,
    // block byte 7 and length 3 are not added.
    std::vector<std::uint8_t> expected = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00, 0x00,
                                          0x07, 0x00, 0x03, 0x61, 0x62, 0x63, 0x01, 0x26, 0xFF};
    EXPECT_EQ(Build({0x61, 0x62, 0x63}, 7, 1, 3), expected);
}

struct LayoutCase {
    const char* name;
    std::int16_t flag;
    int length;
    std::size_t size;
    std::uint8_t lengthHigh, lengthLow;
};

class FrameLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FrameLayout, FlagDecidesTheLength) {
    const auto& c = GetParam();
    // 4485 bytes are provided so the largest case has data to read; frames with flag 0 use only
    // the first 512.
    std::vector<std::uint8_t> data(4485, 0x5A);
    auto frame = Build(data, 1, c.flag, c.length);
    ASSERT_EQ(frame.size(), c.size);
    EXPECT_EQ(frame[5], static_cast<std::uint8_t>(c.flag));
    EXPECT_EQ(frame[10], c.lengthHigh);
    EXPECT_EQ(frame[11], c.lengthLow);
    EXPECT_EQ(frame.back(), 0xFF);
}

// Flag 0 always sends 512 bytes whatever length is given; flag 1 sends the given length: 0 gives a
// 15-byte frame, and 4485 = 0x1185 gives 4500 bytes, the largest the area holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLayout,
    ::testing::Values(LayoutCase{"OrdinaryIgnoresLengthZero", 0, 0, 527, 0x02, 0x00},
                      LayoutCase{"OrdinaryIgnoresOtherLength", 0, 17, 527, 0x02, 0x00},
                      LayoutCase{"LastWith512", 1, 512, 527, 0x02, 0x00},
                      LayoutCase{"LastWithNothing", 1, 0, 15, 0x00, 0x00},
                      LayoutCase{"LargestThatFits", 1, 4485, 4500, 0x11, 0x85}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(BlockFrame, ByteSumKeepsSixteenBits) {
    auto ones = Build(std::vector<std::uint8_t>(512, 0xFF), 1, 0, 0);
    // 512 × 0xFF = 130,560 = 0x1FE00; only the low 16 bits, 0xFE00, are sent, at bytes 524 and 525
    // (12 header bytes + 512 data bytes).
    EXPECT_EQ(ones[524], 0xFE);
    EXPECT_EQ(ones[525], 0x00);
    auto zeros = Build(std::vector<std::uint8_t>(512, 0x00), 1, 0, 0);
    EXPECT_EQ(zeros[524], 0x00);
    EXPECT_EQ(zeros[525], 0x00);
    EXPECT_EQ(std::vector<std::uint8_t>(zeros.begin() + 12, zeros.begin() + 524),
              std::vector<std::uint8_t>(512, 0x00))
        << "zero data bytes must be sent as zeros";
}

TEST(BlockFrame, SecondBlockByteCarriesTheLowEightBits) {
    std::vector<std::uint8_t> data(512, 1);
    // Blocks 256 and 512 both carry 0x00: byte 9 takes only the low eight bits.
    for (auto [given, carried] : {std::pair{255, 0xFF}, {256, 0x00}, {257, 0x01}, {512, 0x00}}) {
        EXPECT_EQ(Build(data, given, 0, 0)[9], carried) << "block byte given as " << given;
    }
}

class SendBlockTest : public velstro::test::EngineFixture {};

TEST_F(SendBlockTest, OneFrameGoesOutInOneWrite) {
    ASSERT_TRUE(link().OpenPort("COM1"));
    std::vector<std::uint8_t> data(512, 0x11);
    EXPECT_TRUE(SendBlock(link(), data.data(), 0, 3, 0, 0));
    // The whole 527-byte frame goes out in a single write, not byte by byte.
    EXPECT_EQ(line->writeSizes, std::vector<std::size_t>{527});
}

TEST_F(SendBlockTest, TooLongForTheAreaWritesNothing) {
    ASSERT_TRUE(link().OpenPort("COM1"));
    std::vector<std::uint8_t> data(5000, 0x11);
    // 4486 exceeds the 4485-byte maximum and −1 is negative; both are refused before any byte is
    // written.
    EXPECT_FALSE(SendBlock(link(), data.data(), 0, 1, 1, 4486));
    EXPECT_FALSE(SendBlock(link(), data.data(), 0, 1, 1, -1));
    EXPECT_TRUE(line->written.empty())
        << "expected no byte on the line, got " << line->written.size();
}

TEST_F(SendBlockTest, FailedWriteIsReported) {
    ASSERT_TRUE(link().OpenPort("COM1"));
    line->failWrites = true;
    std::vector<std::uint8_t> data(512, 0);
    EXPECT_FALSE(SendBlock(link(), data.data(), 0, 1, 0, 0));
}

}  // namespace
