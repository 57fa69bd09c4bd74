/*
 * Runs the device side of an upload as four phases in order: SyncBitRate, SendLoader, WaitErase
 * and SendApplication. Each works only through the JobLink and returns kPhaseOk or kPhaseFailed.
 * Handshake bytes and echoes are read one at a time with ReadByte's short time-out, so a silent
 * device keeps a loop waiting unless a time limit applies. The loader goes out byte by byte with
 * each echo awaited. The image goes out in 512 frames, each built by BuildBlockFrame and written
 * whole by SendBlock. Progress climbs in fixed integer steps toward kProgressFull.
 */
#include "engine/phases.h"

#include <ctime>

#include "engine/messages.h"

namespace velstro::engine {

using platform::ReadOutcome;

namespace {

constexpr std::uint8_t kReady = 'R';
constexpr std::uint8_t kGoAhead = 'N';
constexpr std::uint8_t kChecksumStart = 'S';
// The checksum index before any 'S' has arrived: checksum characters are not counted until then.
constexpr std::int16_t kNotCounting = 99;
constexpr int kReplyBytes = 5;
constexpr int kReplyLimitSeconds = 10;

bool IsChecksumChar(std::uint8_t b) {
    // '0' through '?' are the sixteen characters 0x30 to 0x3F.
    return b >= '0' && b <= '?';
}

// After an ordinary frame: waits for 'N', or for the loader's checksum answer
// ('S' and then checksum characters). The checksum index lives for the whole
// phase, so its count carries over from block to block.
int WaitGoAhead(JobLink& link, std::int16_t& checksumIndex) {
    for (;;) {
        std::uint8_t answer = 0;
        const ReadOutcome got = link.ReadByte(answer);
        if (got == ReadOutcome::kFailure) return kPhaseFailed;
        if (got == ReadOutcome::kNoByte) continue;
        if (answer == kGoAhead) return kPhaseOk;
        if (answer == kChecksumStart) {
            // An 'S' restarts the count, even in the middle of one.
            checksumIndex = 0;
        } else if (IsChecksumChar(answer) && checksumIndex != kNotCounting) {
            ++checksumIndex;
            // For example, 'S' then four checksum characters counts 0, 1, 2, 3, 4, and the fourth
            // ends the wait with no 'N' needed.
            if (checksumIndex >= 4) {
                link.Show(text::kChecksumFinished, MessageKind::kInformation);
                return kPhaseOk;
            }
        }
    }
}

// After the last frame: up to five reply bytes, for at most about 10 seconds.
int ReadReply(JobLink& link) {
    const std::time_t start = link.Clock();
    int received = 0;
    // Ends when five bytes have arrived or when the whole-second clock is more than 10 past start.
    // Fewer bytes, or none, still give kPhaseOk, because the reply's content is never checked.
    while (received < kReplyBytes) {
        const std::time_t now = link.Clock();
        std::uint8_t reply = 0;
        const ReadOutcome got = link.ReadByte(reply);
        if (got == ReadOutcome::kFailure) return kPhaseFailed;
        if (got == ReadOutcome::kByte) ++received;
        // The clock is read before the byte, so a byte that arrives at the limit still counts.
        if (std::difftime(now, start) > kReplyLimitSeconds) break;
    }
    return kPhaseOk;
}

bool WriteByte(JobLink& link, std::uint8_t b) {
    return link.Write(&b, 1);
}

// Sends one byte and waits for its echo; the echo's failure is reported.
int SendEchoed(JobLink& link, std::uint8_t b) {
    // A failed write returns without a message; only a missing echo shows kUploadIncomplete.
    if (!WriteByte(link, b)) return kPhaseFailed;
    if (link.WaitForByte(b) == kPhaseFailed) {
        link.Show(text::kUploadIncomplete, MessageKind::kWarning);
        return kPhaseFailed;
    }
    return kPhaseOk;
}

}  // namespace

int SyncBitRate(JobLink& link) {
    link.SetPhase(kPhaseSynchronising);
    for (;;) {
        // One 0x00 per round, then one short read, so the device sees a steady run of zeros until
        // it answers.
        if (!WriteByte(link, 0x00)) return kPhaseFailed;
        std::uint8_t answer = 0;
        const ReadOutcome got = link.ReadByte(answer);
        if (got == ReadOutcome::kFailure) return kPhaseFailed;
        // Other bytes and time-outs just send another 0x00.
        if (got == ReadOutcome::kByte && answer == 0x00) break;
    }
    link.SetPhase(kPhaseSynchronised);
    // A failed port shows in SendLoader's first read instead.
    (void)WriteByte(link, 0x55);
    return kPhaseOk;
}

int SendLoader(JobLink& link, const std::vector<std::uint8_t>& loader) {
    if (link.WaitForByte(0xAA) == kPhaseFailed) return kPhaseFailed;

    // Read and checked before the port was opened.
    const auto length = static_cast<long long>(loader.size());
    // This guards the 15-bit length below: a length of 0 or above 32767 is refused before anything
    // goes out.
    if (length <= 0 || length > kLoaderMaxLength) {
        link.Show(length <= 0 ? text::kLoaderEmpty : text::kLoaderSizeOver, MessageKind::kWarning);
        return kPhaseFailed;
    }

    // High byte first: a length of 1000 (0x03E8) goes out as 0x03 and then 0xE8, each echoed.
    if (SendEchoed(link, static_cast<std::uint8_t>((length >> 8) & 0xFF)) == kPhaseFailed) {
        return kPhaseFailed;
    }
    if (SendEchoed(link, static_cast<std::uint8_t>(length & 0xFF)) == kPhaseFailed) {
        return kPhaseFailed;
    }

    link.SetPhase(kPhaseSendingLoader);
    // The step is an integer. A 1000-byte loader gives 10 per byte; a 3000-byte loader gives 3 and
    // ends at 9000, not kProgressFull.
    const auto step = static_cast<std::int32_t>(kProgressFull / length);
    link.SetProgress(0);
    for (std::uint8_t b : loader) {
        link.AddProgress(step);
        if (SendEchoed(link, b) == kPhaseFailed) return kPhaseFailed;
    }

    // A failed read while waiting for the loader's 0xAA also shows kUploadIncomplete.
    if (link.WaitForByte(0xAA) == kPhaseFailed) {
        link.Show(text::kUploadIncomplete, MessageKind::kWarning);
        return kPhaseFailed;
    }
    link.SetPhase(kPhaseLoaderSent);
    return kPhaseOk;
}

int WaitErase(JobLink& link) {
    link.SetPhase(kPhaseErasing);
    const std::time_t start = link.Clock();
    link.SetProgress(0);
    for (;;) {
        const std::time_t now = link.Clock();
        // Whole seconds: a difference of exactly 10 still passes.
        if (std::difftime(now, start) > kEraseLimitSeconds) {
            link.Show(text::kEraseError, MessageKind::kWarning);
            return kPhaseFailed;
        }
        std::uint8_t report = 0;
        const ReadOutcome got = link.ReadByte(report);
        if (got == ReadOutcome::kFailure) return kPhaseFailed;
        if (got == ReadOutcome::kNoByte || report < '0' || report > ';') continue;
        // If each of the twelve reports '0' to ';' arrives once, 12 x 833 = 9996, just under
        // kProgressFull.
        link.AddProgress(kEraseStep);
        if (report == ';') break;
    }
    link.WaitSeconds(1);
    return kPhaseOk;
}

std::size_t BuildBlockFrame(const std::uint8_t* data, std::uint8_t firstBlockByte,
                            int secondBlockByte, std::int16_t lastBlockFlag, int length,
                            FrameArea& frame) {
    // A block that is not last is always kBlockSize long, whatever length says.
    const int n = lastBlockFlag == 0 ? kBlockSize : length;
    // The 12 header bytes, n data bytes and 3 trailer bytes must fit in the 4500-byte area.
    if (n < 0 || n > kFrameMaxData) return 0;
    frame.fill(0);
    frame[0] = frame[1] = frame[2] = frame[3] = 0xFF;
    frame[4] = 0x00;
    frame[5] = static_cast<std::uint8_t>(lastBlockFlag & 0xFF);
    frame[6] = 0x00;
    frame[7] = 0x00;
    frame[8] = firstBlockByte;
    frame[9] = static_cast<std::uint8_t>(secondBlockByte & 0xFF);
    frame[10] = static_cast<std::uint8_t>((n >> 8) & 0xFF);
    frame[11] = static_cast<std::uint8_t>(n & 0xFF);
    // The sum covers the data only, and only its low 16 bits go out: 512 bytes of 0xFF sum to
    // 130560 (0x1FE00), sent as 0xFE, 0x00.
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i) {
        frame[12 + i] = data[i];
        sum += data[i];
    }
    frame[12 + n] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
    frame[13 + n] = static_cast<std::uint8_t>(sum & 0xFF);
    frame[14 + n] = 0xFF;
    // For n = 512 the frame is 527 bytes.
    return static_cast<std::size_t>(n) + kFrameOverhead;
}

bool SendBlock(JobLink& link, const std::uint8_t* data, std::uint8_t firstBlockByte,
               int secondBlockByte, std::int16_t lastBlockFlag, int length) {
    FrameArea frame;
    const std::size_t size =
        BuildBlockFrame(data, firstBlockByte, secondBlockByte, lastBlockFlag, length, frame);
    // A size of 0 means BuildBlockFrame refused the length.
    if (size == 0) return false;
    // One write: the frame reaches the driver whole, never byte by byte.
    return link.Write(frame.data(), size);
}

int SendApplication(JobLink& link, const std::vector<std::uint8_t>& image) {
    // Never a frame from beyond the bytes the job was given.
    if (image.size() < static_cast<std::size_t>(kImageSize)) return kPhaseFailed;
    link.SetPhase(kPhaseSendingApplication);
    // WaitGoAhead sets it to 0 on the loader's 'S'.
    std::int16_t checksumIndex = kNotCounting;

    for (;;) {
        std::uint8_t answer = 0;
        const ReadOutcome got = link.ReadByte(answer);
        if (got == ReadOutcome::kFailure) return kPhaseFailed;
        // Waits for 'R' with no time limit, dropping every other byte.
        if (got == ReadOutcome::kByte && answer == kReady) break;
    }

    // Read whole before the port was opened: always the whole flash, a short
    // raw image already followed by erased bytes, so no block ever carries
    // bytes the file did not give.
    std::size_t offset = 0;
    // Hands out consecutive slices of the image; the size check above keeps all of them inside it.
    auto nextBytes = [&](std::size_t count) {
        const std::uint8_t* at = image.data() + offset;
        offset += count;
        return at;
    };

    // 262144 / 512 divides exactly, giving 512 blocks with a full last block; a remainder would
    // add one shorter last block.
    int blockCount = kImageSize / kBlockSize;
    int lastBlockBytes = kImageSize % kBlockSize;
    if (lastBlockBytes == 0) {
        lastBlockBytes = kBlockSize;
    } else {
        ++blockCount;
    }
    // 10000 / 512 = 19 per block, so progress ends at 9728.
    const std::int32_t step = kProgressFull / blockCount;
    link.SetProgress(0);

    for (int block = 1; block <= blockCount; ++block) {
        link.AddProgress(step);
        if (block < blockCount) {
            // Blocks 1 to 511 send only the low 8 bits of their number, so block 256 sends 0x00;
            // the first block byte is always 0 here.
            if (!SendBlock(link, nextBytes(kBlockSize), 0, block, 0, 0)) return kPhaseFailed;
            if (WaitGoAhead(link, checksumIndex) == kPhaseFailed) return kPhaseFailed;
        } else {
            const std::uint8_t* last = nextBytes(static_cast<std::size_t>(lastBlockBytes));
            // The last block carries flag 1 and its own length, and is answered by ReadReply
            // rather than a go-ahead.
            if (!SendBlock(link, last, 0, block, 1, lastBlockBytes)) return kPhaseFailed;
            if (ReadReply(link) == kPhaseFailed) return kPhaseFailed;
            break;
        }
    }

    // Show returns only once the message is dismissed, so phase 9 is set after that.
    link.Show(text::kUploadCompleted, MessageKind::kInformation);
    link.SetPhase(kPhaseFinished);
    return kPhaseOk;
}

}  // namespace velstro::engine
