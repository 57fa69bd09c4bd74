#include "engine/app_upload.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <vector>

#include "engine/block_frame.h"
#include "engine/job_events.h"
#include "engine/job_files.h"
#include "engine/messages.h"
#include "engine/serial_link.h"
#include "engine/upload_job.h"

using velstro::platform::MessageKind;
using velstro::platform::ReadOutcome;
namespace text = velstro::engine::text;

namespace {

constexpr std::uint8_t kReady = 'R';
constexpr std::uint8_t kGoAhead = 'N';
constexpr std::uint8_t kChecksumStart = 'S';
constexpr std::int16_t kNotCounting = 99;
constexpr int kReplyBytes = 5;
constexpr int kReplyLimitSeconds = 10;

void Show(const char* message, MessageKind kind) {
    ShowJobMessage(message, kind);
}

bool IsChecksumChar(std::uint8_t b) {
    return b >= '0' && b <= '?';
}

// After an ordinary frame: waits for 'N', or for the loader's checksum answer
// ('S' and then checksum characters). The checksum index lives for the whole
// phase, so its count carries over from block to block.
int WaitGoAhead(std::int16_t& checksumIndex, std::uint8_t& s_i) {
    s_i = 0;
    for (;;) {
        ReadOutcome got = ReadPortByte(s_i);
        if (got == ReadOutcome::kFailure) return kPhaseFailed;
        if (got == ReadOutcome::kNoByte) continue;
        if (s_i == kGoAhead) return kPhaseOk;
        if (s_i == kChecksumStart) {
            checksumIndex = 0;
        } else if (IsChecksumChar(s_i) && checksumIndex != kNotCounting) {
            ++checksumIndex;
            if (checksumIndex >= 4) {
                Show(text::kChecksumFinished, MessageKind::kInformation);
                return kPhaseOk;
            }
        }
    }
}

// After the last frame: up to five reply bytes, for at most about 10 seconds.
int ReadReply(std::array<std::uint8_t, 10>& r_sam) {
    std::time_t start_time = ReadClock();
    int received = 0;
    while (received < kReplyBytes) {
        std::time_t stop_time = ReadClock();
        ReadOutcome got = ReadPortByte(r_sam[static_cast<std::size_t>(received)]);
        if (got == ReadOutcome::kFailure) return kPhaseFailed;
        if (got == ReadOutcome::kByte) ++received;
        if (std::difftime(stop_time, start_time) > kReplyLimitSeconds) break;
    }
    return kPhaseOk;
}

}  // namespace

int SendApplication() {
    std::array<std::uint8_t, 10> s_i{};
    std::array<std::uint8_t, 10> r_sam{};

    SetPhase(kPhaseSendingApplication);
    s_i[0] = 0;
    std::int16_t checksumIndex = kNotCounting;

    for (;;) {
        ReadOutcome got = ReadPortByte(s_i[0]);
        if (got == ReadOutcome::kFailure) return kPhaseFailed;
        if (got == ReadOutcome::kByte && s_i[0] == kReady) break;
    }

    // Read whole before the port was opened: always the whole flash, a short
    // raw image already followed by erased bytes, so no block ever carries
    // bytes the file did not give.
    const std::vector<std::uint8_t>& image = JobImage();
    std::size_t offset = 0;
    auto nextBytes = [&](std::size_t count) {
        const std::uint8_t* at = image.data() + offset;
        offset += count;
        return at;
    };

    int trans_cnt = kImageSize / kBlockSize;
    int l_rom_cnt = kImageSize % kBlockSize;
    if (l_rom_cnt == 0) {
        l_rom_cnt = kBlockSize;
    } else {
        ++trans_cnt;
    }
    const std::int32_t step = kProgressFull / trans_cnt;
    SetProgress(0);
    s_i[0] = 0;

    for (int block = 1; block <= trans_cnt; ++block) {
        AddProgress(step);
        if (block < trans_cnt) {
            if (!SendBlock(nextBytes(kBlockSize), 0, block, 0, 0)) return kPhaseFailed;
            if (WaitGoAhead(checksumIndex, s_i[0]) == kPhaseFailed) return kPhaseFailed;
        } else {
            const std::uint8_t* last = nextBytes(static_cast<std::size_t>(l_rom_cnt));
            if (!SendBlock(last, 0, block, 1, l_rom_cnt)) return kPhaseFailed;
            if (ReadReply(r_sam) == kPhaseFailed) return kPhaseFailed;
            break;
        }
    }

    Show(text::kUploadCompleted, MessageKind::kInformation);
    SetPhase(kPhaseFinished);
    return kPhaseOk;
}
