#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/upload_job.h"
#include "sim/device.h"

namespace velstro::test {

using namespace std::chrono_literals;

// How many jobs a suite runs: a short count in the test command, the full
// count when VELSTRO_SOAK is set (ctest -L soak).
int JobCount(int shortCount, int soakCount);

// The seed of a suite's random choices: VELSTRO_SEED when set, else fresh.
// Printed with every failure so that a failing run can be repeated.
std::uint32_t SuiteSeed();

// Open descriptors of this process.
int OpenDescriptors();

// What the device must hold after the engine has sent this image: the
// first 262,144 bytes, where a short file leaves in each block what the
// block area held before (zeros before the first read).
std::vector<std::uint8_t> FlashFor(const std::vector<std::uint8_t>& image);

// Runs upload jobs with the real engine, the real port and the real clock
// in this process, recording the messages instead of showing them.
class JobRunner {
  public:
    JobRunner();
    ~JobRunner();

    void Start(const std::string& port, const std::string& loader, const std::string& image);
    bool WaitDone(std::chrono::milliseconds timeout);
    bool done() const { return done_.load(); }
    std::vector<std::string> TakeMessages();
    CRomUploader& uploader() { return uploader_; }

  private:
    CRomUploader uploader_;
    std::atomic<bool> done_{true};
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

}  // namespace velstro::test
