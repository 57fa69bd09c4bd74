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
#include "engine/boot_loader.h"
#include "engine/serial_link.h"
#include "engine/upload_job.h"
#include "platform/services.h"
#include "platform/unique_fd.h"
#include "sim/device.h"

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

// The engine's own SyncBitRate and SendLoader against the simulated device;
// only SendLoader is timed (length, bytes and the final 0xAA).
double EngineLoaderMicros(const std::string& loaderPath, std::size_t bytes) {
    velstro::sim::Device device(velstro::sim::DeviceConfig{});
    std::string error;
    if (!device.Start(&error)) {
        std::fprintf(stderr, "simulated device: %s\n", error.c_str());
        std::exit(1);
    }
    g_portName = device.slave_path();
    g_loaderAltName.clear();
    g_loaderName = loaderPath;
    if (!OpenPort() || SyncBitRate() != kPhaseOk) std::exit(1);
    auto start = Clock::now();
    int result = SendLoader();
    double us =
        velstro::bench::Seconds(Clock::now() - start) * 1e6 / static_cast<double>(bytes + 2);
    ClosePort();
    CloseAllJobFiles();
    device.Stop();
    if (result != kPhaseOk) {
        std::fprintf(stderr, "the loader transfer failed\n");
        std::exit(1);
    }
    return us;
}

}  // namespace

int main() {
    auto services = velstro::platform::RealServices();
    services.showMessage = [](const std::string& text, velstro::platform::MessageKind) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    };
    velstro::platform::InstallServices(services);
    std::string loader =
        velstro::bench::WriteTemp("loader.bin", velstro::bench::Pattern(kLoaderBytes, 3));

    std::vector<double> engine, minimal;
    for (int round = 0; round < kRounds; ++round) {
        minimal.push_back(MinimalEchoMicros(kLoaderBytes + 2));
        engine.push_back(EngineLoaderMicros(loader, kLoaderBytes));
    }
    double e = velstro::bench::Median(engine), m = velstro::bench::Median(minimal);
    std::printf("loader transfer, %zu bytes, median of %d rounds\n", kLoaderBytes, kRounds);
    std::printf("  engine + simulated device: %8.1f us per echoed byte\n", e);
    std::printf("  minimal echo loop:         %8.1f us per echoed byte\n", m);
    std::printf("  ratio: %.2f (target at most 1.30)\n", e / m);
    ::unlink(loader.c_str());
    return 0;
}
