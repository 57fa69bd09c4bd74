#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/upload_job.h"
#include "sim/device.h"
#include "tests/support/job_runner.h"
#include "tests/support/open_descriptors.h"

namespace velstro::test {

using namespace std::chrono_literals;

// How many jobs a suite runs: a short count in the test command, the full
// count when VELSTRO_SOAK is set (ctest -L soak).
int JobCount(int shortCount, int soakCount);

// The seed of a suite's random choices: VELSTRO_SEED when set, else fresh.
// Printed with every failure so that a failing run can be repeated.
std::uint32_t SuiteSeed();

// The count of open descriptors once it has come back to expected, or as it
// stands after the limit: a descriptor closed by another thread a moment
// later is no leak, one still open after the limit is.
int DescriptorsSettledAt(int expected, std::chrono::milliseconds limit = std::chrono::seconds(2));

// What the device must hold after the engine has sent this image: the
// first 262,144 bytes, a short file followed by erased flash (0xFF).
std::vector<std::uint8_t> FlashFor(const std::vector<std::uint8_t>& image);

}  // namespace velstro::test
