// A device that goes away in the middle of a job: the engine in this process
// over the real POSIX port, against the simulated device hanging up its line,
// at each step of the hang-up table (the command-line program runs it too).

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "engine/upload_job.h"
#include "platform/serial_port.h"
#include "platform/worker.h"
#include "tests/e2e/hang_up_cases.h"
#include "tests/e2e/sim_fixture.h"
#include "tests/support/job_runner.h"

namespace {

using namespace std::chrono_literals;
using velstro::sim::DeviceConfig;
using velstro::sim::Step;
using velstro::sim::StepPoint;

// Our descriptors that still refer to the path.
int DescriptorsOn(const std::string& path) {
    namespace fs = std::filesystem;
    int n = 0;
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkEc;
        if (fs::read_symlink(fd.path(), linkEc).string() == path) ++n;
    }
    return n;
}

class HangUp : public velstro::test::SimFixture,
               public ::testing::WithParamInterface<velstro::test::HangUpCase> {
  protected:
    velstro::test::JobRunner runner;
};

TEST_P(HangUp, EndsTheJobAtOnceAndReleasesThePort) {
    const auto& c = GetParam();
    DeviceConfig config;
    config.hangUpAt = c.at;
    StartDevice(config);
    runner.Start(port, loaderPath, imagePath);

    ASSERT_TRUE(device->WaitForEnd(30s)) << "expected the device to hang up at " << c.at;
    // Well inside any time limit of the engine (10 s): a job that noticed the
    // hang-up only through one of those would fail here.
    EXPECT_TRUE(runner.WaitDone(3s))
        << "expected the job to end within 3 s of the hang-up at " << c.at;
    EXPECT_EQ(runner.job().Status().phase, c.phase);
    EXPECT_FALSE(runner.job().Link().PortOpen()) << "expected the port closed";
    EXPECT_EQ(DescriptorsOn(port), 0) << "expected no descriptor left on " << port;
    EXPECT_EQ(runner.Messages(), c.messages);

    // The adapter comes back (a new line): it opens at once.
    velstro::sim::Device again{DeviceConfig{}};
    std::string error;
    ASSERT_TRUE(again.Start(&error)) << error;
    auto reopened = velstro::platform::OpenSerialPort(again.slavePath());
    EXPECT_TRUE(reopened.port) << "expected the new line to open: " << reopened.detail;
}

INSTANTIATE_TEST_SUITE_P(MidJob, HangUp, ::testing::ValuesIn(velstro::test::HangUpCases()),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
