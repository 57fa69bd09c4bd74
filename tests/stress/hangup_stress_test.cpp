// Hang-ups: the device closes its side at a random step of the job. Each job
// must end promptly with the behaviour of the phase it was in, and leave
// nothing open.

#include <algorithm>

#include "tests/stress/stress_fixture.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace std::chrono_literals;
using velstro::sim::Step;
using velstro::sim::StepPoint;
using velstro::test::JobRunner;

// Sets both the loader's file length and the range of loader indices RandomPoint draws, so every
// loader hang-up point falls within the loader.
constexpr int kLoaderLength = 300;

StepPoint RandomPoint(std::mt19937& random) {
    static const Step steps[] = {Step::kSync,          Step::kAfterSync,   Step::kLoader,
                                 Step::kErase,         Step::kBeforeReady, Step::kFrame,
                                 Step::kAfterLastFrame};
    // Each of the seven steps is equally likely, whatever its index range.
    Step step = steps[std::uniform_int_distribution<std::size_t>(0, std::size(steps) - 1)(random)];
    int index = 0;
    // Loader indices run from 0, the length bytes, to kLoaderLength, the last loader byte,
    // matching how the host names loader steps.
    if (step == Step::kLoader) index = std::uniform_int_distribution<int>(0, kLoaderLength)(random);
    // Frame indices run from 1 to 512; every other step keeps index 0.
    if (step == Step::kFrame) index = std::uniform_int_distribution<int>(1, 512)(random);
    return {step, index};
}

const std::string kLost = "[E-91]  Port connection lost !";

// What the user may see when the line dies at this point.
std::vector<std::vector<std::string>> AllowedMessages(const StepPoint& p) {
    switch (p.step) {
        case Step::kLoader:
            return {{"[E-90]  Upload in compleat !"}};
        case Step::kErase:  // before or after the loader's final 0xAA went out
            return {{kLost}, {"[E-90]  Upload in compleat !"}};
        case Step::kAfterLastFrame:
            return {{"UPLOAD  COMPLEATED !"}};
        // Covers sync, after-sync, before-ready and frame.
        default:
            return {{kLost}};
    }
}

TEST(HangUpStress, JobEndsPromptlyWithThePhasesBehaviour) {
    const std::uint32_t seed = velstro::test::SuiteSeed();
    SCOPED_TRACE("VELSTRO_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const int jobs = velstro::test::JobCount(8, 100);

    std::string loaderPath = velstro::test::WriteTempFile(
        "hangup-loader.bin", velstro::test::PatternBytes(kLoaderLength, seed));
    std::string imagePath =
        velstro::test::WriteTempFile("hangup-image.bin", velstro::test::PatternBytes(262144, seed));
    double slowestEnd = 0;
    JobRunner runner;
    for (int i = 0; i < jobs; ++i) {
        StepPoint point = RandomPoint(random);
        SCOPED_TRACE("job " + std::to_string(i) + ", hang-up at " +
                     velstro::sim::FormatStepPoint(point));
        // Counted before the device is made, so the check covers the descriptors of both the
        // device and the job.
        const int fdsBefore = velstro::test::OpenDescriptors();
        {
            velstro::sim::DeviceConfig config;
            config.hangUpAt = point;
            velstro::sim::Device device(config);
            std::string error;
            ASSERT_TRUE(device.Start(&error)) << error;
            runner.Start(device.slavePath(), loaderPath, imagePath);
            ASSERT_TRUE(device.WaitForEnd(30s)) << "the device never reached its hang-up";
            // The time to end is measured from the moment the device reports it has hung up.
            auto hungUpAt = std::chrono::steady_clock::now();
            ASSERT_TRUE(runner.WaitDone(5s)) << "the job hangs after the hang-up";
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                  hungUpAt)
                            .count();
            // Before 'R' the host may be in its one-second wait, which ends
            // by the clock alone.
            if (point.step != Step::kBeforeReady && point.step != Step::kAfterLastFrame) {
                slowestEnd = std::max(slowestEnd, ms);
            }
            auto allowed = AllowedMessages(point);
            auto messages = runner.TakeMessages();
            // find compares whole vectors, so an extra, missing or reordered message fails the
            // test.
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), messages), allowed.end())
                << "unexpected messages: " << ::testing::PrintToString(messages);
            EXPECT_FALSE(runner.job().Link().PortOpen());
        }
        // Checked after the scope closes, once the device's own descriptors are gone.
        EXPECT_EQ(velstro::test::DescriptorsSettledAt(fdsBefore), fdsBefore)
            << "descriptors left open";
    }
    RecordProperty("slowest_end_ms", std::to_string(slowestEnd));
    std::printf("hang-up stress: %d jobs, slowest end after a hang-up %.3f ms, seed %u\n", jobs,
                slowestEnd, seed);
}

}  // namespace
