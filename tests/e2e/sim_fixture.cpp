/*
 * Starts one simulated device on a pseudo-terminal, writes a loader and an image for the host, and
 * reports what the device ended with. StartDevice must run before the other members are used, and
 * TearDown stops the device.
 */
#include "tests/e2e/sim_fixture.h"

#include "tests/support/engine_fixture.h"

namespace velstro::test {

void SimFixture::StartDevice(sim::DeviceConfig config) {
    // Bytes a test set before the call are kept; both paths are rewritten either way.
    if (loader.empty()) loader = PatternBytes(1500, 21);
    if (image.empty()) image = PatternBytes(262144, 22);
    loaderPath = WriteTempFile("e2e-loader.bin", loader);
    imagePath = WriteTempFile("e2e-image.bin", image);
    device = std::make_unique<sim::Device>(config);
    std::string error;
    ASSERT_TRUE(device->Start(&error)) << "expected the simulated device to start: " << error;
    port = device->slavePath();
}

// For example, a 1000-byte image gives its 1000 bytes followed by 261,144 bytes of 0xFF; a longer
// image is cut at 262,144 bytes.
std::vector<std::uint8_t> SimFixture::ExpectedFlash() const {
    std::vector<std::uint8_t> flash(image.begin(),
                                    image.begin() + std::min<std::size_t>(image.size(), 262144));
    flash.resize(262144, 0xFF);
    return flash;
}

sim::JobReport SimFixture::EndedJob(std::chrono::milliseconds timeout) {
    EXPECT_TRUE(device->WaitForJobs(1, timeout)) << "expected the device to see one job end";
    auto jobs = device->jobs();
    // On timeout it returns a default JobReport, so the caller's checks fail instead of reading
    // from an empty list.
    return jobs.empty() ? sim::JobReport{} : jobs.front();
}

void SimFixture::TearDown() {
    // device is null when StartDevice never ran.
    if (device) device->Stop();
    device.reset();
}

}  // namespace velstro::test
