#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The application block frame:
//   FF FF FF FF | 00 | last-block flag | 00 00 | block byte 1 | block byte 2 |
//   n (2 bytes) | n data bytes | byte sum of the data (2 bytes) | FF
// Two-byte numbers go high byte first; the frame is n + 15 bytes long.

inline constexpr std::size_t kFrameAreaSize = 4500;
inline constexpr std::size_t kFrameOverhead = 15;
inline constexpr int kFrameMaxData = static_cast<int>(kFrameAreaSize - kFrameOverhead);  // 4485
inline constexpr int kBlockSize = 512;

using FrameArea = std::array<std::uint8_t, kFrameAreaSize>;

// Assembles one frame in send_buff (zeroed first) and returns its length, or 0
// when n is negative or larger than the area holds. n is 512 when the flag is
// 0, else length. The second block byte carries the low 8 bits of its value.
std::size_t BuildBlockFrame(const std::uint8_t* data, std::uint8_t firstBlockByte,
                            int secondBlockByte, std::int16_t lastBlockFlag, int length,
                            FrameArea& send_buff);

// Builds the frame and writes it to the port in one write. Returns whether the
// port took it; a frame that does not fit writes nothing and fails.
bool SendBlock(const std::uint8_t* data, std::uint8_t firstBlockByte, int secondBlockByte,
               std::int16_t lastBlockFlag, int length);
