// The simulator over a real pseudo-terminal, with the test as the host.
#include "sim/device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>

#include "sim/frame_check.h"
#include "sim/protocol_bytes.h"
#include "tests/sim/test_host.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/pattern_bytes.h"

namespace velstro::sim {
namespace {

using namespace std::chrono_literals;
using testing::Hex;
using testing::HostRead;
using testing::HostResult;
using testing::TestHost;
using velstro::test::OpenDescriptors;

// First position where two images differ, for a readable failure.
std::string FirstDifference(const std::vector<std::uint8_t>& want,
                            const std::vector<std::uint8_t>& got) {
    // The size check comes first: std::mismatch with three iterators reads got as far as want's
    // length, so it is only in bounds when the sizes match.
    if (want.size() != got.size()) {
        return "sizes " + std::to_string(want.size()) + " and " + std::to_string(got.size());
    }
    // The returned pair holds the first differing position in each vector; w reaching want.end()
    // means every byte matched.
    auto [w, g] = std::mismatch(want.begin(), want.end(), got.begin());
    if (w == want.end()) return "none";
    // The bytes print as numbers because uint8_t promotes to int. For example, want {1,2,3} and
    // got {1,9,3} give "offset 1: expected 2, came 9".
    return "offset " + std::to_string(w - want.begin()) + ": expected " + std::to_string(*w) +
           ", came " + std::to_string(*g);
}

// The device is declared before the host, so on teardown the host is destroyed first and closes
// the slave before the device goes.
class DeviceTest : public ::testing::Test {
  protected:
    // A loader over 255 bytes, so that the length's high byte is not zero.
    const std::vector<std::uint8_t> loader_ = test::PatternBytes(300, 7);
    // One whole flash image. The full-job test expects it to arrive as 512 frames, with frame k
    // carrying bytes (k-1)*512 to k*512-1.
    const std::vector<std::uint8_t> image_ = test::PatternBytes(protocol::kFlashSize, 11);

    // Failures here are EXPECTs, not ASSERTs, so the test goes on and fails at its own checks. The
    // host is opened only after Start, once slavePath is known.
    Device& StartDevice(DeviceConfig config = {}) {
        // Erase time is capped at 20 ms, so 60'000 becomes 20. The long-erase test builds its
        // Device directly to avoid this cap.
        config.eraseMs = std::min(config.eraseMs, 20);
        device_ = std::make_unique<Device>(config);
        std::string error;
        EXPECT_TRUE(device_->Start(&error)) << error;
        host_ = std::make_unique<TestHost>(device_->slavePath());
        EXPECT_TRUE(host_->ok()) << "cannot open " << device_->slavePath();
        return *device_;
    }

    // AwaitReady runs only if Boot succeeded; the stop label Boot fills in is dropped.
    bool BootAndReady() {
        std::string where;
        return host_->Boot(loader_, &where) && host_->AwaitReady();
    }

    // Replaced by StartDevice on each call; owns the simulator under test.
    std::unique_ptr<Device> device_;
    // Opened on the device's slave path; tests replace or reset it to act as a new or departed
    // host.
    std::unique_ptr<TestHost> host_;
};

// Plays a full job, then checks every counter in the ended job's report against what the host
// sent.
TEST_F(DeviceTest, FullJobLandsTheImageInFlash) {
    Device& device = StartDevice();
    // An empty stoppedAt means the host went through every step without stopping.
    HostResult result = host_->Play(loader_, image_);
    ASSERT_EQ(result.stoppedAt, "") << "the host expected the whole job to go through";
    // Waits until at least one job has ended, for up to two seconds.
    ASSERT_TRUE(device.WaitForJobs(1, 2s)) << "expected the job to end, none did";

    const JobReport job = device.jobs().at(0);
    EXPECT_EQ(job.end, JobEnd::kCompleted) << JobEndName(job.end);
    EXPECT_EQ(job.framesReceived, 512);
    EXPECT_EQ(job.badFrames, 0);
    EXPECT_EQ(job.sumErrors, 0);
    EXPECT_EQ(job.loaderLength, 300);
    EXPECT_TRUE(job.loader == loader_) << "the loader bytes kept differ from those sent";
    EXPECT_EQ(FirstDifference(image_, job.flash), "none");
    // Host bytes are counted as the probes, one boot request, two length bytes, the loader and the
    // frames. With 3 probes and the 300-byte loader this is 3+1+2+300 = 306, plus 512 frames.
    const std::uint64_t sent =
        host_->probesSent() + 1 + 2 + loader_.size() + 512 * protocol::kFrameSize;
    EXPECT_EQ(job.bytesReceived, sent);
    // kFrame is listed once although 512 frames pass, so this is the order of steps and not one
    // entry per frame.
    EXPECT_EQ(job.steps,
              (std::vector<Step>{Step::kSync, Step::kAfterSync, Step::kLoader, Step::kErase,
                                 Step::kBeforeReady, Step::kFrame, Step::kAfterLastFrame}));
    // Twelve consecutive bytes, 0x30 '0' through 0x3B ';'.
    EXPECT_EQ(result.report, (std::vector<std::uint8_t>{'0', '1', '2', '3', '4', '5', '6', '7', '8',
                                                        '9', ':', ';'}))
        << "report came as " << testing::Hex(result.report);
    // Five bytes is the default reply length, as the options test also expects.
    EXPECT_EQ(result.reply.size(), 5u) << "reply came as " << testing::Hex(result.reply);
}

// A probe after a completed job must start a fresh job and not be refused.
TEST_F(DeviceTest, NextProbeAfterACompletedJobStartsAnotherJob) {
    Device& device = StartDevice();
    ASSERT_EQ(host_->Play(loader_, image_).stoppedAt, "");
    ASSERT_TRUE(device.WaitForJobs(1, 2s));

    std::string where;
    // The second job has not ended, so it is not in jobs() yet; currentJob shows its loader length
    // instead.
    EXPECT_TRUE(host_->Boot(loader_, &where)) << "second job stopped at " << where;
    EXPECT_EQ(device.jobs().size(), 1u) << "the first job must stay the only ended one";
    EXPECT_EQ(device.currentJob().loaderLength, 300);
}

// A frame with a spoiled sum is counted and answered, and later frames are still taken, but its
// block keeps the erased value.
TEST_F(DeviceTest, BadByteSumIsCountedAndTheBlockStaysErased) {
    Device& device = StartDevice();
    ASSERT_TRUE(BootAndReady());
    std::span<const std::uint8_t> image(image_);
    // SendFrame takes the whole image and picks block k itself; frame 2 below is built by hand
    // from bytes 512 to 1023.
    ASSERT_TRUE(host_->SendFrame(image, 1));
    std::vector<std::uint8_t> frame = testing::BuildFrame(image.subspan(512, 512), 2, false);
    frame[frame.size() - 2] ^= 0x01;  // low byte of the sum
    // Written raw, because SendFrame would build a good frame.
    host_->Write(frame);
    HostRead answer = host_->Read();
    EXPECT_EQ(answer.kind, HostRead::Kind::kByte) << "expected the bad frame to be answered";
    // The checksum test shows good frames also get 'N', so the host cannot tell a bad frame from
    // the answer; only the job counters record it.
    EXPECT_EQ(answer.byte, 'N') << "expected 'N' after the bad frame, came " << int{answer.byte};
    // Frame 2 is not resent: the device takes frame 3 next.
    ASSERT_TRUE(host_->SendFrame(image, 3)) << "frame 3 must be taken after the bad frame";

    const JobReport job = device.currentJob();
    // The bad frame counts among the frames received.
    EXPECT_EQ(job.framesReceived, 3);
    EXPECT_EQ(job.sumErrors, 1);
    EXPECT_EQ(job.badFrames, 1);
    ASSERT_EQ(job.faults.size(), 1u);
    EXPECT_EQ(job.faults[0].frame, 2);
    // Block 2 covers flash bytes 512 to 1023.
    EXPECT_TRUE(std::all_of(job.flash.begin() + 512, job.flash.begin() + 1024, [](std::uint8_t b) {
        return b == protocol::kErasedByte;
    })) << "the bad block must not be written";
    // Frame k lands at (k-1)*512, so frame 3 starts at 1024.
    EXPECT_TRUE(std::equal(image_.begin() + 1024, image_.begin() + 1536, job.flash.begin() + 1024))
        << "frame 3 must land at offset 1024";
}

TEST_F(DeviceTest, ChecksumFrameIsAnsweredWithSAndTheSumSoFar) {
    // Frame 3 gets the checksum answer in place of 'N'.
    StartDevice({.checksumAt = 3});
    ASSERT_TRUE(BootAndReady());
    std::vector<std::vector<std::uint8_t>> answers(4);
    // Each answer is collected so that frame 3's can be compared as a whole.
    for (int k = 1; k <= 4; ++k) ASSERT_TRUE(host_->SendFrame(image_, k, &answers[k - 1]));

    // The sum covers frames 1 to 3, the first 1536 bytes.
    const std::uint16_t sum = ByteSum(std::span(image_).first(3 * 512));
    std::vector<std::uint8_t> expected = {'S'};
    // Four hex digits go out high to low, each sent as '0' plus the nibble, so 10 to 15 come out
    // as ':' to '?'. For example, 0x1A2F gives '1' ':' '2' '?'.
    for (int shift = 12; shift >= 0; shift -= 4) {
        expected.push_back(static_cast<std::uint8_t>('0' + ((sum >> shift) & 0xF)));
    }
    // answers[2] holds frame 3's answer.
    EXPECT_EQ(answers[2], expected)
        << "expected " << testing::Hex(expected) << "came " << testing::Hex(answers[2]);
    // Frames before and after the checksum frame get the plain 'N'.
    for (int k : {1, 2, 4}) {
        EXPECT_EQ(answers[k - 1], std::vector<std::uint8_t>{'N'})
            << "frame " << k << " answered " << testing::Hex(answers[k - 1]);
    }
}

// Runs the full job once for each reply length given.
class ReplyLengthTest : public DeviceTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReplyLengthTest, LastFrameGetsThatManyBytes) {
    // The parameter becomes the device's replyLength.
    Device& device = StartDevice({.replyLength = GetParam()});
    HostResult result = host_->Play(loader_, image_);
    EXPECT_EQ(result.stoppedAt, "");
    // The host receives exactly replyLength bytes, including none at all.
    EXPECT_EQ(result.reply.size(), static_cast<std::size_t>(GetParam()))
        << "reply came as " << testing::Hex(result.reply);
    // The job completes whatever the reply length.
    EXPECT_TRUE(device.WaitForJobs(1, 2s) && device.jobs()[0].completed())
        << "a short reply still completes the job";
}

// Test names become "0Bytes" and "3Bytes".
INSTANTIATE_TEST_SUITE_P(Lengths, ReplyLengthTest, ::testing::Values(0, 3),
                         [](const auto& c) { return std::to_string(c.param) + "Bytes"; });

// Where the device is told to hang up or fall silent, and where the host,
// playing the whole job, finds itself stopped.
struct StopCase {
    // Used as the generated test name.
    const char* name;
    // A step and an index within it; the two kLoader rows differ only in that index.
    StepPoint at;
    // The host's stop label for this step, which carries the same index after a colon.
    const char* hostStopsAt;
};

// The one table serves both HangUpTest and SilenceTest, so the host must stop at the same label
// whether the line drops or goes quiet.
const StopCase kStopCases[] = {
    {"Sync", {Step::kSync, 0}, "sync"},
    {"AfterSync", {Step::kAfterSync, 0}, "after-sync"},
    {"LoaderLength", {Step::kLoader, 0}, "loader:0"},
    {"LoaderByte", {Step::kLoader, 3}, "loader:3"},
    {"Erase", {Step::kErase, 0}, "erase"},
    {"BeforeReady", {Step::kBeforeReady, 0}, "before-ready"},
    {"Frame", {Step::kFrame, 2}, "frame:2"},
};

// Runs the full job once for each row of kStopCases with the device set to hang up there.
class HangUpTest : public DeviceTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(HangUpTest, HostSeesTheLineHungUpThere) {
    // The device is told to drop the line at this row's step.
    Device& device = StartDevice({.hangUpAt = GetParam().at});
    HostResult result = host_->Play(loader_, image_);
    // The host's label must name the step where the line dropped.
    EXPECT_EQ(result.stoppedAt, GetParam().hostStopsAt);
    // The failing read must report a hang-up, not a timeout.
    EXPECT_EQ(result.last, HostRead::Kind::kHangUp) << "expected the read to see a hang-up";

    // After hanging up the device ends by itself; the job is recorded as hung up at exactly the
    // configured point.
    ASSERT_TRUE(device.WaitForEnd(2s)) << "expected the device to end after hanging up";
    EXPECT_TRUE(device.status().hungUp);
    ASSERT_EQ(device.jobs().size(), 1u);
    EXPECT_EQ(device.jobs()[0].end, JobEnd::kHungUp) << JobEndName(device.jobs()[0].end);
    EXPECT_EQ(device.jobs()[0].lastStep, GetParam().at);
    // Whether the terminal's node is gone cannot be told from its path: the
    // kernel hands the number to the next pseudo-terminal at once.
    EXPECT_TRUE(device.status().ended);
}

// Each instance is named after its row.
INSTANTIATE_TEST_SUITE_P(Steps, HangUpTest, ::testing::ValuesIn(kStopCases),
                         [](const auto& c) { return std::string(c.param.name); });

// The hang-up comes after the reply, so the host has its two reply bytes while the device's job
// counts as completed.
TEST_F(DeviceTest, HangUpAfterAShortReplyFailsTheHostsReplyRead) {
    Device& device = StartDevice({.replyLength = 2, .hangUpAt = StepPoint{Step::kAfterLastFrame}});
    HostResult result = host_->Play(loader_, image_);
    EXPECT_EQ(result.stoppedAt, "after-last-frame");
    EXPECT_EQ(result.reply.size(), 2u) << "the reply must arrive before the line drops";
    ASSERT_TRUE(device.WaitForEnd(2s));
    EXPECT_TRUE(device.jobs().at(0).completed()) << "the device's side was done";
}

// Runs the full job once for each row of kStopCases with the device set to fall silent there.
class SilenceTest : public DeviceTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SilenceTest, HostWaitsInVainThere) {
    Device& device = StartDevice({.silentAt = GetParam().at});
    // A short read timeout keeps each silent case near 200 ms.
    host_->SetTimeout(200ms);
    HostResult result = host_->Play(loader_, image_);
    EXPECT_EQ(result.stoppedAt, GetParam().hostStopsAt);
    // A silent device keeps the line open, so the host's read times out rather than seeing a
    // hang-up.
    EXPECT_EQ(result.last, HostRead::Kind::kTimeout) << "expected silence, not a hang-up";
    EXPECT_EQ(device.currentJob().lastStep, GetParam().at);
    // The device keeps serving the line after falling silent.
    EXPECT_FALSE(device.status().ended) << "a silent device still serves the line";
}

INSTANTIATE_TEST_SUITE_P(Steps, SilenceTest, ::testing::ValuesIn(kStopCases),
                         [](const auto& c) { return std::string(c.param.name); });

// The device is started directly, not through StartDevice, so the 60-second erase is not capped at
// 20 ms.
TEST_F(DeviceTest, StopFromAnotherThreadEndsALongEraseAtOnce) {
    // The count taken before anything opens is compared at the end to show that every descriptor
    // was closed.
    const int before = OpenDescriptors();
    device_ = std::make_unique<Device>(DeviceConfig{.eraseMs = 60'000});
    std::string error;
    ASSERT_TRUE(device_->Start(&error)) << error;
    host_ = std::make_unique<TestHost>(device_->slavePath());
    std::string where;
    ASSERT_TRUE(host_->Boot(loader_, &where)) << where;
    // Waits until the device is inside the erase before stopping it.
    ASSERT_TRUE(device_->WaitForStep({Step::kErase}, 1s));

    // Stop runs on another thread and is joined at once; the one-second wait that follows is far
    // shorter than the erase, so the erase must be cut short.
    std::thread stopper([&] { device_->Stop(); });
    stopper.join();
    ASSERT_TRUE(device_->WaitForEnd(1s)) << "expected the device to end when stopped";
    // The host must see the line hang up when the device is stopped.
    EXPECT_EQ(host_->Read(1s).kind, HostRead::Kind::kHangUp) << "the host must see the line go";
    ASSERT_EQ(device_->jobs().size(), 1u);
    EXPECT_EQ(device_->jobs()[0].end, JobEnd::kStopped) << JobEndName(device_->jobs()[0].end);
    // Host first, then device, so that every descriptor either of them opened is closed before the
    // count.
    host_.reset();
    device_.reset();
    EXPECT_EQ(OpenDescriptors(), before);
}

// A probe that arrives while a frame is awaited ends the current job as abandoned and is answered
// like the start of a new one.
TEST_F(DeviceTest, ProbeWhileAwaitingAFrameAbandonsTheJobAndAnswers) {
    Device& device = StartDevice();
    ASSERT_TRUE(BootAndReady());
    ASSERT_TRUE(host_->SendFrame(image_, 1));
    // A new host starts over, as after a cancelled upload.
    host_->Write(protocol::kBitRateProbe);
    // The probe is answered with the same byte.
    HostRead answer = host_->Read();
    EXPECT_EQ(answer.kind, HostRead::Kind::kByte);
    EXPECT_EQ(answer.byte, protocol::kBitRateProbe) << "expected the bit-rate answer";
    ASSERT_TRUE(device.WaitForJobs(1, 1s));
    EXPECT_EQ(device.jobs()[0].end, JobEnd::kAbandoned) << JobEndName(device.jobs()[0].end);
    // Only the one frame sent before the probe was counted.
    EXPECT_EQ(device.jobs()[0].framesReceived, 1);
}

// A host that closes the line does not end a serving device; a new host can boot again.
TEST_F(DeviceTest, HostClosingDoesNotEndAServingDevice) {
    Device& device = StartDevice();
    ASSERT_TRUE(BootAndReady());
    // The new TestHost opens the slave before the assignment destroys the old one, so both hold it
    // open for a moment.
    host_ = std::make_unique<TestHost>(device.slavePath());  // closes, then opens again
    std::string where;
    EXPECT_TRUE(host_->Boot(loader_, &where)) << "stopped at " << where;
    EXPECT_FALSE(device.status().ended);
}

// Whether the slave is in exclusive mode, as the next host finds it: an open
// refused with EBUSY, or (for root, whom the mode does not stop) the flag.
bool SlaveExclusive(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on the line; the descriptor closes when fd leaves
    // scope.
    platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    // Only EBUSY counts as exclusive; any other open failure reads as not exclusive.
    if (!fd.valid()) return errno == EBUSY;
    int exclusive = 0;
    // TIOCGEXCL reports the flag when the open succeeded anyway.
    return ::ioctl(fd.get(), TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// A host that set exclusive mode stops partway through the loader; the device must clear the mode,
// abandon that job and complete the next host's job.
TEST_F(DeviceTest, AHostKilledMidJobInExclusiveModeLeavesTheDeviceToTheNext) {
    Device& device = StartDevice();
    // TIOCEXCL makes later non-root opens of the slave fail with EBUSY.
    ASSERT_EQ(::ioctl(host_->fd(), TIOCEXCL), 0);
    // Probes until the answer, the request, the loader's length and a tenth
    // of the loader: the device waits for the rest, where the next host's
    // probes would count as loader bytes.
    HostRead answer;
    // Up to 100 probes, waiting 10 ms for each, so about one second at most; the loop stops at the
    // first byte answered.
    for (int probe = 0; probe < 100 && answer.kind != HostRead::Kind::kByte; ++probe) {
        host_->Write(protocol::kBitRateProbe);
        answer = host_->Read(10ms);
    }
    host_->Write(protocol::kBootRequest);
    ASSERT_TRUE(host_->WaitFor(protocol::kBootAnswer)) << "expected the boot program to answer";
    // The length goes high byte first: 300 is 0x012C, so 0x01 then 0x2C.
    std::vector<std::uint8_t> sent = {static_cast<std::uint8_t>(loader_.size() >> 8),
                                      static_cast<std::uint8_t>(loader_.size() & 0xFF)};
    // Thirty bytes are a tenth of the 300-byte loader.
    sent.insert(sent.end(), loader_.begin(), loader_.begin() + 30);
    for (std::uint8_t b : sent) {
        host_->Write(b);
        // Each byte must be echoed before the next is sent.
        ASSERT_TRUE(host_->WaitFor(b)) << "expected the echo of " << Hex(std::span(&b, 1));
    }
    // Closed by the kernel, as for a killed host: nobody clears the mode.
    host_.reset();
    // Waits on the device's state; the limit only keeps a broken build from hanging.
    const auto limit = std::chrono::steady_clock::now() + 10s;
    // Polls every 5 ms until the slave opens normally or ten seconds pass.
    while (SlaveExclusive(device.slavePath()) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(SlaveExclusive(device.slavePath()))
        << "expected the device to clear the exclusive mode the killed host left, it stayed";
    host_ = std::make_unique<TestHost>(device.slavePath());
    HostResult result = host_->Play(loader_, image_);
    EXPECT_EQ(result.stoppedAt, "") << "expected the next job to go through";
    // The killed host's job ends as abandoned, then the new host's job completes.
    ASSERT_TRUE(device.WaitForJobs(2, 2s)) << "expected the left job and the next to end";
    EXPECT_EQ(device.jobs()[0].end, JobEnd::kAbandoned) << JobEndName(device.jobs()[0].end);
    EXPECT_EQ(device.jobs()[1].end, JobEnd::kCompleted) << JobEndName(device.jobs()[1].end);
}

}  // namespace
}  // namespace velstro::sim
