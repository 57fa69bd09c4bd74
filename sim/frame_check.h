#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velstro::sim {

// What is wrong with a received frame, the first fault found in frame order.
enum class FrameVerdict {
    kGood,
    kBadStartMark,  // offsets 0..3 are not FF FF FF FF
    kBadHeader,     // offset 4, 6, 7 or 8 is not 00
    kBadFlag,       // the last-block flag does not match the frame's place
    kBadBlock,      // offset 9 is not the low byte of the frame's number
    kBadLength,     // the data length is not one block
    kBadSum,        // the byte sum does not match the data
    kBadEndMark,    // the final byte is not FF
};

std::string_view VerdictName(FrameVerdict verdict);

// The frame's byte sum: every data byte as 0..255, added modulo 65536.
std::uint16_t ByteSum(std::span<const std::uint8_t> data);

// Checks a whole frame (header, data, sum, end mark) that should be block
// number `frameNumber` (1-based) of `frameCount`.
FrameVerdict CheckFrame(std::span<const std::uint8_t> frame, int frameNumber, int frameCount);

}  // namespace velstro::sim
