// Cancel at any instant: jobs cancelled through Abort at a random moment,
// spread over every phase (before the port is open and inside the one-second
// wait included), each followed at once by a job that must complete.

#include <algorithm>
#include <thread>

#include "platform/serial_port.h"
#include "tests/stress/stress_fixture.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace std::chrono_literals;
using velstro::test::JobRunner;

TEST(CancelStress, AbortAtRandomInstantsLeavesNothingBehind) {
    const std::uint32_t seed = velstro::test::SuiteSeed();
    SCOPED_TRACE("VELSTRO_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const int jobs = velstro::test::JobCount(6, 200);

    auto loader = velstro::test::PatternBytes(200, seed);
    auto image = velstro::test::PatternBytes(262144, seed + 1);
    std::string loaderPath = velstro::test::WriteTempFile("stress-loader.bin", loader);
    std::string imagePath = velstro::test::WriteTempFile("stress-image.bin", image);

    const int fdsBefore = velstro::test::OpenDescriptors();
    double slowestRelease = 0;
    {
        JobRunner runner;
        // A whole job lasts about 1.5 s here (the one-second wait included).
        std::uniform_int_distribution<int> instantUs(0, 1'700'000);
        for (int i = 0; i < jobs; ++i) {
            SCOPED_TRACE("job " + std::to_string(i));
            const int fdsAtStart = velstro::test::OpenDescriptors();
            {
                velstro::sim::Device device(velstro::sim::DeviceConfig{});
                std::string error;
                ASSERT_TRUE(device.Start(&error)) << error;
                const std::string port = device.slavePath();
                runner.Start(port, loaderPath, imagePath);
                std::this_thread::sleep_for(std::chrono::microseconds(instantUs(random)));
                bool wasOpen = runner.job().Link().PortOpen();
                auto abortAt = std::chrono::steady_clock::now();
                runner.job().Abort();
                if (wasOpen) {
                    // Abort returns with the port released.
                    auto other = velstro::platform::OpenSerialPort(port);
                    double ms = std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - abortAt)
                                    .count();
                    slowestRelease = std::max(slowestRelease, ms);
                    EXPECT_TRUE(other.port)
                        << "expected the port free right after Abort: " << other.detail;
                }
                ASSERT_TRUE(runner.WaitDone(5s)) << "the cancelled job hangs";
                EXPECT_FALSE(runner.job().Link().PortOpen());
                for (const auto& m : runner.TakeMessages()) {
                    EXPECT_TRUE(m == "[E-90]  Upload in compleat !" || m == "UPLOAD  COMPLEATED !")
                        << "unexpected message after a cancel: " << m;
                }
            }
            EXPECT_EQ(velstro::test::DescriptorsSettledAt(fdsAtStart), fdsAtStart)
                << "descriptors leaked by a cancelled job";

            // A device left mid-conversation needs a reset, as real hardware
            // does: the next job meets a fresh one, at once.
            velstro::sim::Device next(velstro::sim::DeviceConfig{});
            std::string error;
            ASSERT_TRUE(next.Start(&error)) << error;
            runner.Start(next.slavePath(), loaderPath, imagePath);
            ASSERT_TRUE(runner.WaitDone(30s)) << "the job after a cancel hangs";
            EXPECT_EQ(runner.job().Status().phase, kPhaseFinished)
                << "the job after a cancel did not complete";
            ASSERT_TRUE(next.WaitForJobs(1, 5s));
            EXPECT_TRUE(next.jobs().front().flash == image) << "the image after a cancel differs";
            runner.TakeMessages();
        }
    }
    EXPECT_EQ(velstro::test::DescriptorsSettledAt(fdsBefore), fdsBefore);
    RecordProperty("slowest_release_ms", std::to_string(slowestRelease));
    std::printf("cancel stress: %d jobs, slowest port release after Abort %.3f ms, seed %u\n", jobs,
                slowestRelease, seed);
}

}  // namespace
