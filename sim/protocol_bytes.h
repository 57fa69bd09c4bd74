#pragma once

#include <cstddef>
#include <cstdint>

// The bytes and sizes of the device's serial conversation, as the boot program
// and the loader use them.
namespace velstro::sim::protocol {

inline constexpr std::uint8_t kBitRateProbe = 0x00;  // host's probe, device's answer
inline constexpr std::uint8_t kBootRequest = 0x55;
inline constexpr std::uint8_t kBootAnswer = 0xAA;  // also ends the loader transfer
inline constexpr std::uint16_t kMaxLoaderLength = 32767;

inline constexpr std::uint8_t kReportFirst = '0';
inline constexpr std::uint8_t kReportLast = ';';  // the erase report's final character
inline constexpr std::uint8_t kReady = 'R';
inline constexpr std::uint8_t kGoAhead = 'N';
inline constexpr std::uint8_t kChecksumMark = 'S';
inline constexpr std::uint8_t kChecksumCharBase = '0';  // '0'..'?' carry one nibble each
inline constexpr int kMaxReplyLength = 5;

inline constexpr std::size_t kBlockSize = 512;
inline constexpr int kBlockCount = 512;
inline constexpr std::size_t kFlashSize = kBlockSize * kBlockCount;  // 262,144
inline constexpr std::uint8_t kErasedByte = 0xFF;

// Frame: FF FF FF FF, 00, last flag, 00, 00, block hi, block lo, length (2),
// data, byte sum (2), FF.
inline constexpr std::size_t kFrameHeaderSize = 12;
inline constexpr std::size_t kFrameTrailerSize = 3;
inline constexpr std::size_t kFrameSize = kFrameHeaderSize + kBlockSize + kFrameTrailerSize;
inline constexpr std::size_t kMaxFrameData = 4485;  // what the host's frame area can hold
inline constexpr std::uint8_t kMark = 0xFF;

}  // namespace velstro::sim::protocol
