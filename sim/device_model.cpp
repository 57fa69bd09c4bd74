/*
 * Plays the device's side of an upload as a state machine driven one byte at a time: each received
 * byte, with the time it is acted on, moves the job from counting bit-rate probes, through the
 * boot request, the loader's length and bytes and the timed erase report, to frame after frame
 * until the last is answered. Nothing is written directly. Replies go into the outbox as timed
 * bytes, step markers and hang-up markers, which the runner carries out in order and confirms
 * through OnStepReached. A job's report gathers counts, faults and the flash image, and moves to
 * the ended list when the job completes or is abandoned.
 */
#include "sim/device_model.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "sim/frame_check.h"
#include "sim/protocol_bytes.h"

namespace velstro::sim {

namespace {

using namespace protocol;

// A 0x00 after this much quiet in the middle of a loader or a frame is a new
// host starting over, not data: the host sends those without pause.
constexpr auto kQuietBeforeNewJob = std::chrono::seconds(1);

// With reportNoise, these three bytes go out before each erase-report character, at the same
// moment.
constexpr std::array<std::uint8_t, 3> kReportNoise = {'A', '\r', '\n'};
// With noiseBeforeReady, these go out just ahead of the ready byte, at the same moment.
constexpr std::array<std::uint8_t, 6> kReadyNoise = {'5', ';', 'N', 'S', '\r', '\n'};

// An empty `wanted` never matches. Loader and frame steps must also match on index, while other
// steps match whatever their index.
bool Matches(const std::optional<StepPoint>& wanted, StepPoint point) {
    if (!wanted || wanted->step != point.step) return false;
    bool indexed = point.step == Step::kLoader || point.step == Step::kFrame;
    return !indexed || wanted->index == point.index;
}

// Four characters '0'..'?' carrying a 16-bit value, high nibble first.
std::array<std::uint8_t, 4> NibbleChars(std::uint16_t value) {
    // Shifts of 12, 8, 4 and 0 take the nibbles in turn: for 0x1A2F the offsets from
    // kChecksumCharBase are 1, 10, 2 and 15.
    std::array<std::uint8_t, 4> chars{};
    for (int i = 0; i < 4; ++i) {
        chars[i] = static_cast<std::uint8_t>(kChecksumCharBase + ((value >> (12 - 4 * i)) & 0xF));
    }
    return chars;
}

}  // namespace

// ResetJob erases the flash model and bumps jobNumber_, so the first job counts as 1.
DeviceModel::DeviceModel(const DeviceConfig& config) : config_(config) {
    ResetJob();
}

// Outputs already queued stay: a completed job's hang-up still follows it.
void DeviceModel::ResetJob() {
    // A fresh report has bytesReceived 0, so jobBegun() stays false until a byte is counted.
    job_ = JobReport{};
    job_.flash.assign(kFlashSize, kErasedByte);
    silent_ = false;
    newHost_ = false;
    ++jobNumber_;
    state_ = State::kSync;
    zeros_ = 0;
    marks_ = 0;
    frame_.clear();
    dataSum_ = 0;
}

// A job that never counted a byte leaves no report, so ending an idle model adds nothing to
// ended_.
void DeviceModel::EndJob(JobEnd end) {
    if (jobBegun()) {
        job_.end = end;
        ended_.push_back(std::move(job_));
    }
    ResetJob();
}

// The exchange leaves ended_ empty, so each report is handed out only once.
std::vector<JobReport> DeviceModel::TakeEndedJobs() {
    return std::exchange(ended_, {});
}

bool DeviceModel::StartsNewJob(std::uint8_t byte, Clock::time_point now) const {
    if (byte != kBitRateProbe) return false;
    switch (state_) {
        case State::kSync:
        case State::kAwaitRequest:
            return false;  // still the boot program's sync step
        case State::kAwaitFrame:
        case State::kDone:
            return true;  // a frame never starts with 0x00
        case State::kLengthHigh:
        case State::kLengthLow:
        case State::kLoaderBytes:
        case State::kFrame:
            // With no new host, a probe that comes 1.2 s after the previous byte mid-frame
            // abandons the job; one that comes 0.5 s after it is taken as data.
            return newHost_ || now - lastInput_ > kQuietBeforeNewJob;
    }
    return false;
}

void DeviceModel::OnByte(std::uint8_t byte, Clock::time_point now) {
    // The old job ends before this byte is counted, so the probe becomes the first byte of a fresh
    // job in kSync.
    if (StartsNewJob(byte, now)) {
        EndJob(JobEnd::kAbandoned);
        outbox_.clear();  // what the old job still had to say goes unsaid
    }
    // Set even for bytes ignored below, so quiet is measured from the latest byte of any kind.
    lastInput_ = now;
    // Stray bytes after a finished job are no job of their own.
    if (state_ == State::kDone) return;
    ++job_.bytesReceived;

    switch (state_) {
        case State::kSync:
        case State::kAwaitRequest:
            OnSyncByte(byte, now);
            break;
        case State::kLengthHigh:
            // Reaching loader:0 before echoing lets a hang-up or silence set at loader:0 suppress
            // this byte's echo.
            job_.loaderLength = byte << 8;
            Reach({Step::kLoader, 0});
            Echo(byte, now);
            state_ = State::kLengthLow;
            break;
        case State::kLengthLow:
            job_.loaderLength |= byte;
            Echo(byte, now);
            state_ = State::kLoaderBytes;
            // A zero length leaves no loader bytes to wait for, so the erase report follows the
            // length's echo at once.
            if (job_.loaderLength == 0) FinishLoader(now);
            break;
        case State::kLoaderBytes:
            job_.loader.push_back(byte);
            // Loader bytes are numbered 1 to loaderLength; loader:0 is the length.
            Reach({Step::kLoader, static_cast<int>(job_.loader.size())});
            Echo(byte, now);
            if (job_.loader.size() == static_cast<std::size_t>(job_.loaderLength)) {
                FinishLoader(now);
            }
            break;
        case State::kAwaitFrame:
        case State::kFrame:
            OnFrameByte(byte, now);
            break;
        case State::kDone:
            break;
    }
}

void DeviceModel::OnSyncByte(std::uint8_t byte, Clock::time_point now) {
    // The boot request counts only once the probes have been answered. While probes are still
    // being counted, it is dropped like any other non-probe byte.
    if (state_ == State::kAwaitRequest && byte == kBootRequest) {
        Reach({Step::kAfterSync, 0});
        Send(kBootAnswer, now);
        state_ = State::kLengthHigh;
        return;
    }
    if (byte != kBitRateProbe) return;               // the boot program ignores other bytes here
    if (state_ == State::kAwaitRequest) zeros_ = 0;  // a fresh probe starts the count again
    state_ = State::kSync;
    // With zerosNeeded 3, the first two probes are only counted; the third is answered and moves
    // the state to kAwaitRequest.
    if (++zeros_ < config_.zerosNeeded) return;
    Reach({Step::kSync, 0});
    Send(kBitRateProbe, now);
    state_ = State::kAwaitRequest;
}

void DeviceModel::FinishLoader(Clock::time_point now) {
    // The last echo and the 0xAA leave together; the erase starts from there.
    const Clock::time_point start = now + std::chrono::milliseconds(config_.echoDelayMs);
    Send(kBootAnswer, start);
    Reach({Step::kErase, 0});

    // Report characters are spread evenly over the erase. Say the range spans 4 characters, with 2
    // repeats and eraseMs 50: the eight go out 6.25 ms apart, the last at start + 50 ms.
    const int chars = (kReportLast - kReportFirst + 1) * config_.reportRepeats;
    const std::chrono::nanoseconds erase = std::chrono::milliseconds(config_.eraseMs);
    int sent = 0;
    for (int c = kReportFirst; c <= kReportLast; ++c) {
        for (int r = 0; r < config_.reportRepeats; ++r) {
            ++sent;
            // Multiplying before dividing keeps sub-millisecond steps in nanoseconds.
            const Clock::time_point at = start + erase * sent / chars;
            if (config_.reportNoise) {
                for (std::uint8_t noise : kReportNoise) Send(noise, at);
            }
            Send(static_cast<std::uint8_t>(c), at);
        }
    }
    const Clock::time_point done = start + erase;
    Reach({Step::kBeforeReady, 0});
    if (config_.noiseBeforeReady) {
        for (std::uint8_t noise : kReadyNoise) Send(noise, done);
    }
    Send(kReady, done);
    state_ = State::kAwaitFrame;
}

void DeviceModel::OnFrameByte(std::uint8_t byte, Clock::time_point now) {
    if (state_ == State::kAwaitFrame) {
        // Any non-mark byte resets the count, so only four marks in a row start a frame.
        marks_ = byte == kMark ? marks_ + 1 : 0;
        if (marks_ == 4) {
            frame_.assign(4, kMark);
            state_ = State::kFrame;
        }
        return;
    }
    // More than four marks: the extra ones were lead-in, not the frame.
    if (frame_.size() == 4 && byte == kMark) return;
    frame_.push_back(byte);
    if (frame_.size() < kFrameHeaderSize) return;
    // Once the header is complete, bytes 10 and 11 give the data length, high byte first. The
    // frame is finished when it holds exactly the header, n data bytes and the trailer.
    const std::size_t n = (std::size_t{frame_[10]} << 8) | frame_[11];
    // A length no host frame can have: take what is there as the frame.
    if (n > kMaxFrameData || frame_.size() == kFrameHeaderSize + n + kFrameTrailerSize) {
        FinishFrame(now);
    }
}

void DeviceModel::FinishFrame(Clock::time_point now) {
    // Frames are numbered by arrival; CheckFrame compares that number with the frame's own block
    // byte.
    const int k = ++job_.framesReceived;
    const FrameVerdict verdict = CheckFrame(frame_, k, kBlockCount);
    if (verdict == FrameVerdict::kGood) {
        // A good frame's block lands at offset (k-1)*kBlockSize. A bad frame leaves its area
        // erased and stays out of dataSum_.
        auto data = std::span(frame_).subspan(kFrameHeaderSize, kBlockSize);
        std::copy(data.begin(), data.end(), job_.flash.begin() + (k - 1) * kBlockSize);
        // The sum wraps modulo 65536.
        dataSum_ = static_cast<std::uint16_t>(dataSum_ + ByteSum(data));
    } else {
        ++job_.badFrames;
        if (verdict == FrameVerdict::kBadSum) ++job_.sumErrors;
        job_.faults.push_back({k, verdict});
    }
    frame_.clear();
    marks_ = 0;
    state_ = State::kAwaitFrame;

    Reach({Step::kFrame, k});
    // Each frame before the last gets one reply: the checksum mark and four nibble characters when
    // k equals checksumAt, otherwise the go-ahead byte.
    if (k < kBlockCount) {
        if (k == config_.checksumAt) {
            Send(kChecksumMark, now);
            for (std::uint8_t c : NibbleChars(dataSum_)) Send(c, now);
        } else {
            Send(kGoAhead, now);
        }
        return;
    }
    // The reply to the last frame: the image's byte sum in hex and CR.
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::array<std::uint8_t, kMaxReplyLength> reply = {
        static_cast<std::uint8_t>(kHex[(dataSum_ >> 12) & 0xF]),
        static_cast<std::uint8_t>(kHex[(dataSum_ >> 8) & 0xF]),
        static_cast<std::uint8_t>(kHex[(dataSum_ >> 4) & 0xF]),
        static_cast<std::uint8_t>(kHex[dataSum_ & 0xF]),
        '\r',
    };
    // replyLength sends a prefix of the reply: 3 sends only the first three hex digits, and 5
    // includes the CR.
    for (int i = 0; i < config_.replyLength; ++i) Send(reply[i], now);
    Reach({Step::kAfterLastFrame, 0});
    // Later bytes are ignored until OnStepReached ends this job or a probe starts another.
    state_ = State::kDone;
}

void DeviceModel::Echo(std::uint8_t byte, Clock::time_point now) {
    const Clock::time_point at = now + std::chrono::milliseconds(config_.echoDelayMs);
    // With wrongEchoes, the complement goes out first at the same moment, so 0x3C is preceded by
    // 0xC3.
    if (config_.wrongEchoes) Send(static_cast<std::uint8_t>(~byte), at);
    Send(byte, at);
}

void DeviceModel::Send(std::uint8_t byte, Clock::time_point when) {
    // silent_ stays set until ResetJob, so a silenced job sends nothing more.
    if (silent_) return;
    outbox_.push_back({Output::Kind::kByte, byte, {}, when});
}

void DeviceModel::Reach(StepPoint point) {
    if (silent_) return;  // a silent device goes no further
    // With hangUpAt, the hang-up marker follows this step's marker. With silentAt, the step's own
    // marker is still queued and only later output is dropped.
    outbox_.push_back({Output::Kind::kStep, 0, point, {}});
    if (Matches(config_.hangUpAt, point)) {
        outbox_.push_back({Output::Kind::kHangUp, 0, point, {}});
        silent_ = true;
    }
    if (Matches(config_.silentAt, point)) silent_ = true;
}

void DeviceModel::OnStepReached(StepPoint point) {
    // Repeated reports of the same step, such as frame:1 and frame:2, are listed once in steps,
    // while lastStep keeps the exact index. After-last-frame ends the job as completed and resets
    // the model.
    if (job_.steps.empty() || job_.steps.back() != point.step) job_.steps.push_back(point.step);
    job_.lastStep = point;
    if (point.step == Step::kAfterLastFrame) EndJob(JobEnd::kCompleted);
}

}  // namespace velstro::sim
