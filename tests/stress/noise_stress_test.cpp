// Noise and timing: whole jobs with random images and loaders, a device with
// random delays, repeats and noise wherever the host ignores it. Every image
// the device receives must be exactly what the host must send.

#include "tests/stress/stress_fixture.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace std::chrono_literals;
using velstro::test::JobRunner;

TEST(NoiseStress, EveryImageArrivesExactly) {
    const std::uint32_t seed = velstro::test::SuiteSeed();
    SCOPED_TRACE("VELSTRO_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const int jobs = velstro::test::JobCount(6, 500);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto coin = [&] { return pick(0, 1) == 1; };

    JobRunner runner;
    int exact = 0;
    for (int i = 0; i < jobs; ++i) {
        // Sizes around, below and above 256 KiB, short ones included (an
        // empty image never reaches the port).
        static const int kSizes[] = {262144, 262143, 262145, 300000, 131072 + 17, 1000, 511, 1};
        std::size_t imageSize = static_cast<std::size_t>(kSizes[pick(0, 7)]);
        if (coin()) imageSize = static_cast<std::size_t>(pick(1, 300000));
        // Long loaders without echo delays, short ones with them.
        int loaderSize = pick(1, coin() ? 32767 : 64);
        velstro::sim::DeviceConfig config;
        config.zerosNeeded = pick(1, 30);
        config.eraseMs = pick(0, 3000);
        config.reportRepeats = pick(1, 3);
        config.reportNoise = coin();
        config.noiseBeforeReady = coin();
        config.wrongEchoes = coin();
        config.checksumAt = coin() ? pick(1, 511) : 0;
        config.echoDelayMs = loaderSize <= 64 ? pick(0, 3) : 0;
        SCOPED_TRACE("job " + std::to_string(i) + ": image " + std::to_string(imageSize) +
                     " bytes, loader " + std::to_string(loaderSize));

        auto image = velstro::test::PatternBytes(imageSize, seed + static_cast<std::uint32_t>(i));
        image[0] = 0x00;  // a vector table's first byte: never text
        auto loader = velstro::test::PatternBytes(static_cast<std::size_t>(loaderSize),
                                                  seed - static_cast<std::uint32_t>(i));
        std::string imagePath = velstro::test::WriteTempFile("noise-image.bin", image);
        std::string loaderPath = velstro::test::WriteTempFile("noise-loader.bin", loader);

        velstro::sim::Device device(config);
        std::string error;
        ASSERT_TRUE(device.Start(&error)) << error;
        runner.Start(device.slavePath(), loaderPath, imagePath);
        ASSERT_TRUE(runner.WaitDone(60s)) << "the job hangs";
        ASSERT_TRUE(device.WaitForJobs(1, 5s));
        auto job = device.jobs().front();
        EXPECT_TRUE(job.completed()) << "job ended as " << velstro::sim::JobEndName(job.end);
        EXPECT_EQ(job.loader, loader);
        EXPECT_EQ(job.badFrames, 0);
        bool same = job.flash == velstro::test::FlashFor(image);
        EXPECT_TRUE(same) << "the device's image differs from what the host must send";
        exact += same ? 1 : 0;
        runner.TakeMessages();
    }
    std::printf("noise stress: %d of %d images exact, seed %u\n", exact, jobs, seed);
}

}  // namespace
