/*
 * Runs the upload engine inside the test process through JobRunner, over the simulated device's
 * pseudo-terminal, with no command-line program in between. One test aborts a job in the middle of
 * sending and checks that the port is free as soon as Abort returns and that a second job then
 * completes. The other test configures a misbehaving device and checks that the flash still
 * matches the image exactly.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "engine/upload_job.h"
#include "platform/serial_port.h"
#include "platform/worker.h"
#include "tests/e2e/sim_fixture.h"
#include "tests/support/job_runner.h"

namespace {

using namespace std::chrono_literals;
using velstro::sim::DeviceConfig;
using velstro::sim::Step;
using velstro::sim::StepPoint;

// The engine in this process over a real pseudo-terminal: the real port, the
// real clock, and messages recorded instead of shown.
class EngineOverPty : public velstro::test::SimFixture {
  protected:
    void StartJob() { runner.Start(port, loaderPath, imagePath); }
    bool WaitDone(std::chrono::milliseconds timeout) { return runner.WaitDone(timeout); }
    std::vector<std::string> Messages() { return runner.Messages(); }

    velstro::test::JobRunner runner;
};

TEST_F(EngineOverPty, AbortFreesThePortAtOnceAndTheNextJobCompletes) {
    StartDevice();
    StartJob();
    // Waiting for frame 100 places the abort during the sending of the application, the phase
    // checked after it.
    ASSERT_TRUE(device->WaitForStep(StepPoint{Step::kFrame, 100}, 30s));
    runner.job().Abort();
    // Abort returns with the port released: another opener gets it now.
    auto other = velstro::platform::OpenSerialPort(port);
    EXPECT_TRUE(other.port) << "expected the port free right after Abort: " << other.detail;
    other.port.reset();
    EXPECT_TRUE(WaitDone(5s));
    EXPECT_FALSE(runner.job().Link().PortOpen());
    // The aborted job keeps the phase it was in and records no message.
    EXPECT_EQ(runner.job().Status().phase, kPhaseSendingApplication);
    EXPECT_TRUE(Messages().empty());

    StartJob();
    // WaitForJobs(2) waits for the device's second job, so jobs[1] is the new job.
    ASSERT_TRUE(device->WaitForJobs(2, 30s));
    EXPECT_TRUE(WaitDone(5s));
    auto jobs = device->jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(jobs[1].completed());
    EXPECT_TRUE(jobs[1].flash == ExpectedFlash()) << "the second job's image differs";
    EXPECT_EQ(runner.job().Status().phase, kPhaseFinished);
}

TEST_F(EngineOverPty, NoisyDeviceStillGetsTheExactImage) {
    DeviceConfig config;
    config.zerosNeeded = 5;
    config.reportRepeats = 2;
    config.reportNoise = true;
    config.noiseBeforeReady = true;
    config.wrongEchoes = true;
    config.checksumAt = 100;
    config.replyLength = 5;
    StartDevice(config);
    StartJob();
    auto job = EndedJob();
    EXPECT_TRUE(WaitDone(5s));
    EXPECT_TRUE(job.completed());
    // Despite the configured noise, the device must have counted no bad frame.
    EXPECT_EQ(job.badFrames, 0);
    EXPECT_TRUE(job.flash == ExpectedFlash());
    // Only the checksum line and the completion message are recorded, in that order.
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Upload finished. Checksum :", "UPLOAD  COMPLEATED !"}));
}

}  // namespace
