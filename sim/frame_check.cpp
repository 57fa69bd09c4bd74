/*
 * Checks one received frame against the expected layout and names the outcome. CheckFrame tests
 * the fields in a fixed order and returns the first failure, using ByteSum for the data checksum.
 */
#include "sim/frame_check.h"

#include "sim/protocol_bytes.h"

namespace velstro::sim {

std::string_view VerdictName(FrameVerdict verdict) {
    switch (verdict) {
        case FrameVerdict::kGood:
            return "good";
        case FrameVerdict::kBadStartMark:
            return "bad start mark";
        case FrameVerdict::kBadHeader:
            return "bad header byte";
        case FrameVerdict::kBadFlag:
            return "bad last-block flag";
        case FrameVerdict::kBadBlock:
            return "bad block number";
        case FrameVerdict::kBadLength:
            return "bad length";
        case FrameVerdict::kBadSum:
            return "bad byte sum";
        case FrameVerdict::kBadEndMark:
            return "bad end mark";
    }
    return "?";
}

// The sum is taken in 32 bits and cut to 16, so it wraps: two 0xFF bytes give 0x01FE, and 300 of
// them give 0x2AD4.
std::uint16_t ByteSum(std::span<const std::uint8_t> data) {
    std::uint32_t sum = 0;
    for (std::uint8_t byte : data) sum += byte;
    return static_cast<std::uint16_t>(sum & 0xFFFFu);
}

FrameVerdict CheckFrame(std::span<const std::uint8_t> frame, int frameNumber, int frameCount) {
    using namespace protocol;
    // This check comes first so that the fixed-offset reads below stay inside the frame.
    if (frame.size() < kFrameHeaderSize + kFrameTrailerSize) return FrameVerdict::kBadLength;
    for (std::size_t i = 0; i < 4; ++i) {
        if (frame[i] != kMark) return FrameVerdict::kBadStartMark;
    }
    if (frame[4] != 0 || frame[6] != 0 || frame[7] != 0 || frame[8] != 0) {
        return FrameVerdict::kBadHeader;
    }
    // Only the frame numbered frameCount may carry flag 1.
    const std::uint8_t flag = frameNumber == frameCount ? 1 : 0;
    if (frame[5] != flag) return FrameVerdict::kBadFlag;
    // Only the low byte of the number is compared, so frame 257 must carry 1.
    if (frame[9] != static_cast<std::uint8_t>(frameNumber & 0xFF)) return FrameVerdict::kBadBlock;
    const std::size_t n = (std::size_t{frame[10]} << 8) | frame[11];
    if (n != kBlockSize || frame.size() != n + kFrameHeaderSize + kFrameTrailerSize) {
        return FrameVerdict::kBadLength;
    }
    const std::uint16_t sum = ByteSum(frame.subspan(kFrameHeaderSize, n));
    const std::size_t at = kFrameHeaderSize + n;
    // The sum follows the data, high byte first, and the end mark comes right after it.
    if (frame[at] != (sum >> 8) || frame[at + 1] != (sum & 0xFF)) return FrameVerdict::kBadSum;
    if (frame[at + 2] != kMark) return FrameVerdict::kBadEndMark;
    return FrameVerdict::kGood;
}

}  // namespace velstro::sim
