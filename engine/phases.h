#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/job_link.h"

// The device's side sets the sizes: a loader's length goes out in 15 bits,
// the flash takes 512 blocks of 512 bytes.
inline constexpr long long kLoaderMaxLength = 32767;
inline constexpr int kImageSize = 262144;
inline constexpr int kBlockSize = 512;
inline constexpr int kEraseLimitSeconds = 10;
inline constexpr int kEraseStep = 833;

// The application block frame:
//   FF FF FF FF | 00 | last-block flag | 00 00 | block byte 1 | block byte 2 |
//   n (2 bytes) | n data bytes | byte sum of the data (2 bytes) | FF
// Two-byte numbers go high byte first; the frame is n + 15 bytes long.
inline constexpr std::size_t kFrameAreaSize = 4500;
inline constexpr std::size_t kFrameOverhead = 15;
inline constexpr int kFrameMaxData = static_cast<int>(kFrameAreaSize - kFrameOverhead);  // 4485

namespace velstro::engine {

// The phases of a job, in their order. Each returns kPhaseOk or
// kPhaseFailed and works only through the link.

// Sends 0x00 until the boot program answers 0x00, then 0x55.
int SyncBitRate(JobLink& link);
// After the boot program's 0xAA: the loader's length, then its bytes, each
// byte's echo awaited before the next goes out, then the loader's 0xAA.
int SendLoader(JobLink& link, const std::vector<std::uint8_t>& loader);
// Follows the loader's erase report ('0' to ';', ';' last) for at most 10
// seconds, then waits one second.
int WaitErase(JobLink& link);
// Waits for the loader's 'R', sends the 262,144-byte image in 512 frames with
// the loader's go-ahead after each, reads its short reply, and reports
// completion.
int SendApplication(JobLink& link, const std::vector<std::uint8_t>& image);

using FrameArea = std::array<std::uint8_t, kFrameAreaSize>;

// Assembles one frame in frame (zeroed first) and returns its length, or 0
// when n is negative or larger than the area holds. n is 512 when the flag is
// 0, else length. The second block byte carries the low 8 bits of its value.
std::size_t BuildBlockFrame(const std::uint8_t* data, std::uint8_t firstBlockByte,
                            int secondBlockByte, std::int16_t lastBlockFlag, int length,
                            FrameArea& frame);
// Builds the frame and writes it to the port in one write. Returns whether the
// port took it; a frame that does not fit writes nothing and fails.
bool SendBlock(JobLink& link, const std::uint8_t* data, std::uint8_t firstBlockByte,
               int secondBlockByte, std::int16_t lastBlockFlag, int length);

}  // namespace velstro::engine
