#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sim/device.h"

namespace velstro::test {

using namespace std::chrono_literals;

// A simulated device on a pseudo-terminal, and a loader and an image for the
// host to send it.
class SimFixture : public ::testing::Test {
  protected:
    void StartDevice(sim::DeviceConfig config = {});
    // The image as the device must hold it: the file's first 262,144 bytes,
    // a shorter file followed by erased flash (0xFF).
    std::vector<std::uint8_t> ExpectedFlash() const;
    // The one job the device saw, once it has ended.
    sim::JobReport EndedJob(std::chrono::milliseconds timeout = 30s);

    void TearDown() override;

    std::unique_ptr<sim::Device> device;
    std::string port;
    std::vector<std::uint8_t> loader;
    std::vector<std::uint8_t> image;
    std::string loaderPath;
    std::string imagePath;
};

}  // namespace velstro::test
