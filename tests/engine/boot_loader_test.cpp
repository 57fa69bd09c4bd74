/*
 * Tests the first two phases of a job. SyncBitRate writes 0x00 before each read until the device
 * answers 0x00, then writes 0x55. SendLoader sends the loader's length and bytes and checks the
 * device's echoes. SendLoaderTest replays the synchronisation to a ScriptedDevice by hand and
 * queues the device's 0xAA, so each loader test starts from the synchronised phase without running
 * SyncBitRate. Phase, progress and messages are read through the fixture's JobLink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/job_files.h"
#include "engine/phases.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scripted_device.h"

namespace {

using namespace velstro::engine;

using velstro::test::PatternBytes;
using velstro::test::ScriptedRead;
using velstro::test::WriteTempFile;
using Bytes = std::vector<std::uint8_t>;

class SyncBitRateTest : public velstro::test::EngineFixture {};

TEST_F(SyncBitRateTest, SendsZeroUntilTheDeviceAnswersZero) {
    ASSERT_TRUE(link().OpenPort("COM1"));
    line->reads.push_back(ScriptedRead::NoByte());
    // The reads give no byte, 0xFF, 0x55, then 0x00: four reads, each after a 0x00 write, then
    // 0x55 once 0x00 arrives.
    line->Push({0xFF, 0x55, 0x00});
    std::vector<int> phases;
    line->beforeRead = [&](auto&) { phases.push_back(link().Status().phase); };
    link().SetProgress(1234);

    EXPECT_EQ(SyncBitRate(link()), kPhaseOk);
    EXPECT_EQ(line->written, (Bytes{0x00, 0x00, 0x00, 0x00, 0x55}));
    // The synchronising phase (value 2) is in force at every read and changes to synchronised only
    // once 0x55 has been written.
    EXPECT_EQ(phases, (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(link().Status().phase, kPhaseSynchronised);
    EXPECT_EQ(link().Status().progress, 1234) << "synchronising never touches the progress";
}

TEST_F(SyncBitRateTest, FailedReadOrWriteEndsWithoutMessage) {
    ASSERT_TRUE(link().OpenPort("COM1"));
    line->reads.push_back(ScriptedRead::Failure());
    EXPECT_EQ(SyncBitRate(link()), kPhaseFailed);
    line->failWrites = true;
    // The same link is reused with writes failing; both failure kinds give no box and leave the
    // phase at synchronising.
    EXPECT_EQ(SyncBitRate(link()), kPhaseFailed);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(link().Status().phase, kPhaseSynchronising);
}

class SendLoaderTest : public velstro::test::EngineFixture {
  protected:
    // Opens the port and puts the device at the point where it answers 0x55.
    void StartAfterSync(const Bytes& loader) {
        const JobRequest request{WriteTempFile("loader.bin", loader),
                                 WriteTempFile("loader-test-image.bin", {1}), "COM1"};
        ASSERT_TRUE(ReadJobFiles(request, link(), files)) << "expected the loader to be read";
        ASSERT_TRUE(link().OpenPort("COM1"));
        // The device answers through line->onWrite; calling it directly plays 0x00 and 0x55 to it
        // without adding them to line->written.
        device = std::make_unique<velstro::test::ScriptedDevice>(*line);
        line->onWrite(*line, Bytes{0x00}.data(), 1);
        line->onWrite(*line, Bytes{0x55}.data(), 1);
        // Drops the answers the device queued to those two bytes, then queues 0xAA for the loader
        // phase to read.
        line->reads.clear();
        line->Push({0xAA});
        link().SetPhase(kPhaseSynchronised);
    }
    std::unique_ptr<velstro::test::ScriptedDevice> device;
    JobFiles files;
};

TEST_F(SendLoaderTest, FourByteLoaderGoesOutWithItsLengthAndEchoes) {
    Bytes loader = {0x11, 0x13, 0x00, 0xFF};
    StartAfterSync(loader);
    std::vector<std::pair<int, int>> seen;  // phase and progress as each byte leaves
    auto play = line->onWrite;
    // Wraps the device's handler to note phase and progress as each byte leaves, then lets the
    // device answer as before.
    line->onWrite = [&](auto& l, const std::uint8_t* d, std::size_t n) {
        seen.emplace_back(link().Status().phase, link().Status().progress);
        play(l, d, n);
    };

    EXPECT_EQ(SendLoader(link(), files.loader), kPhaseOk);
    // The length goes first as two bytes, high byte first (0x00, 0x04), then the loader bytes.
    EXPECT_EQ(line->written, (Bytes{0x00, 0x04, 0x11, 0x13, 0x00, 0xFF}));
    // Length bytes leave in phase 3 with progress 0; each data byte raises progress by 10000 / 4 =
    // 2500 before it is written, in phase 5.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{
                        {3, 0}, {3, 0}, {5, 2500}, {5, 5000}, {5, 7500}, {5, 10000}}));
    EXPECT_EQ(link().Status().phase, kPhaseLoaderSent);
    EXPECT_TRUE(Messages().empty());
}

struct StepCase {
    std::size_t length;
    std::int32_t finalProgress;
    std::uint8_t high, low;
};

class LoaderLengths : public SendLoaderTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(LoaderLengths, StepIsTenThousandDividedByLength) {
    const auto& c = GetParam();
    StartAfterSync(PatternBytes(c.length, 7));
    EXPECT_EQ(SendLoader(link(), files.loader), kPhaseOk);
    EXPECT_EQ(line->written[0], c.high);
    EXPECT_EQ(line->written[1], c.low);
    // The device stores exactly the bytes the loader file held.
    EXPECT_EQ(device->job().loader, PatternBytes(c.length, 7));
    EXPECT_EQ(link().Status().progress, c.finalProgress);
}

// The step is integer 10000 / length: 3000 bytes give step 3, so 9000; 10001 or more give step 0
// and progress stays 0. The length bytes of 3000 are 0x0BB8.
INSTANTIATE_TEST_SUITE_P(Cases, LoaderLengths,
                         ::testing::Values(StepCase{1, 10000, 0x00, 0x01},
                                           StepCase{3000, 9000, 0x0B, 0xB8},
                                           StepCase{10001, 0, 0x27, 0x11},
                                           StepCase{32767, 0, 0x7F, 0xFF}),
                         [](const auto& tc) { return "Bytes" + std::to_string(tc.param.length); });

TEST_F(SendLoaderTest, WrongEchoIsSkipped) {
    StartAfterSync({0x42});
    line->onWrite = [](auto& l, const std::uint8_t* d, std::size_t) {
        // Each written byte is answered by 0x99 and then its echo; the only data byte 0x42 is also
        // followed by the closing 0xAA.
        l.Push({0x99, *d});
        if (*d == 0x42) l.Push({0xAA});
    };
    EXPECT_EQ(SendLoader(link(), files.loader), kPhaseOk);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SendLoaderTest, LostEchoShowsIncompleteUpload) {
    StartAfterSync({1, 2, 3});
    line->onWrite = [](auto& l, const std::uint8_t* d, std::size_t) {
        // The read awaiting byte 2's echo fails: the box reports an incomplete upload and the
        // phase stays at sending loader.
        if (*d == 2) {
            l.reads.push_back(ScriptedRead::Failure());
        } else {
            l.Push({*d});
        }
    };
    EXPECT_EQ(SendLoader(link(), files.loader), kPhaseFailed);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"[E-90]  Upload in compleat !"});
    EXPECT_EQ(link().Status().phase, kPhaseSendingLoader);
}

TEST_F(SendLoaderTest, FailedWriteEndsWithoutMessage) {
    StartAfterSync({1, 2, 3});
    line->failWrites = true;
    EXPECT_EQ(SendLoader(link(), files.loader), kPhaseFailed);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SendLoaderTest, MissingFinalConfirmationShowsIncompleteUpload) {
    StartAfterSync({1});
    line->onWrite = [](auto& l, const std::uint8_t* d, std::size_t) { l.Push({*d}); };
    // Every byte is echoed but no 0xAA follows; after 20 empty reads the line fails, ending the
    // wait for the final confirmation.
    line->idleReadsBeforeFailure = 20;
    EXPECT_EQ(SendLoader(link(), files.loader), kPhaseFailed);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"[E-90]  Upload in compleat !"});
}

}  // namespace
