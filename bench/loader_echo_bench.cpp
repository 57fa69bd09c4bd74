// Loader transfer over a pseudo-terminal: the engine against the unpaced
// simulated device, beside a minimal write-poll-read echo loop on the same
// kind of pseudo-terminal. Reports microseconds per echoed byte and the ratio.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "bench/bench_util.h"
#include "bench/loader_timing.h"
#include "platform/unique_fd.h"
#include "sim/device_config.h"

namespace {

using velstro::bench::Clock;
using velstro::platform::UniqueFd;

constexpr std::size_t kLoaderBytes = 4096;
constexpr int kRounds = 7;

void MakeRaw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return;
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
}

// Both ends as small as they can be: the peer echoes whatever it reads, the
// host writes one byte, polls, reads one byte.
double MinimalEchoMicros(std::size_t bytes) {
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    ::grantpt(master.get());
    ::unlockpt(master.get());
    MakeRaw(master.get());
    UniqueFd slave(::open(::ptsname(master.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    MakeRaw(slave.get());
    std::atomic<bool> stop{false};
    std::thread peer([&] {
        std::uint8_t buf[64];
        while (!stop.load()) {
            pollfd p{master.get(), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::read(master.get(), buf, sizeof buf);
            if (n > 0) (void)!::write(master.get(), buf, static_cast<std::size_t>(n));
        }
    });
    auto start = Clock::now();
    for (std::size_t i = 0; i < bytes; ++i) {
        std::uint8_t b = static_cast<std::uint8_t>(i), back = 0;
        (void)!::write(slave.get(), &b, 1);
        pollfd p{slave.get(), POLLIN, 0};
        ::poll(&p, 1, -1);
        (void)!::read(slave.get(), &back, 1);
    }
    double us = velstro::bench::Seconds(Clock::now() - start) * 1e6 / static_cast<double>(bytes);
    stop = true;
    peer.join();
    return us;
}

}  // namespace

int main() {
    velstro::bench::InstallBenchServices();
    std::string loader =
        velstro::bench::WriteTemp("loader.bin", velstro::bench::Pattern(kLoaderBytes, 3));

    std::vector<double> engine, minimal;
    for (int round = 0; round < kRounds; ++round) {
        minimal.push_back(MinimalEchoMicros(kLoaderBytes + 2));
        engine.push_back(
            velstro::bench::TimeSendLoaderSeconds(loader, velstro::sim::DeviceConfig{}) * 1e6 /
            static_cast<double>(kLoaderBytes + 2));
    }
    double e = velstro::bench::Median(engine), m = velstro::bench::Median(minimal);
    std::printf("loader transfer, %zu bytes, median of %d rounds\n", kLoaderBytes, kRounds);
    std::printf("  engine + simulated device: %8.1f us per echoed byte\n", e);
    std::printf("  minimal echo loop:         %8.1f us per echoed byte\n", m);
    std::printf("  ratio: %.2f (target at most 1.30)\n", e / m);
    ::unlink(loader.c_str());
    return 0;
}
