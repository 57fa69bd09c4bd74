// A whole job at the real pace of the line: velstro-cli against
// velstro-devsim --paced (3840 bytes/s each way). Reports the job's wall time
// against the line-time minimum of the bytes the job must move, and the
// uploader's CPU time as a share of its wall time.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_util.h"
#include "tests/support/child_process.h"
#include "tests/support/pattern_bytes.h"

namespace {

constexpr double kBytesPerSecond = 3840.0;
constexpr std::size_t kLoaderBytes = 2048;
constexpr int kEraseMs = 50;  // the simulated device's default

}  // namespace

int main() {
    using velstro::bench::Clock;
    std::string loader =
        velstro::bench::WriteTemp("loader.bin", velstro::test::PatternBytes(kLoaderBytes, 1));
    std::string image =
        velstro::bench::WriteTemp("image.bin", velstro::test::PatternBytes(262144, 2));
    using velstro::test::ChildProcess;
    ChildProcess devsim(VELSTRO_DEVSIM_PATH, {"--paced", "--once"});
    std::string port;
    if (!devsim.WaitForStdoutLine(port, std::chrono::seconds(2))) {
        std::fprintf(stderr, "velstro-devsim did not start\n");
        return 1;
    }

    auto start = Clock::now();
    ChildProcess cli(VELSTRO_CLI_PATH, {"--port", port, "--loader", loader, "--image", image});
    const int status = cli.Wait(std::chrono::minutes(5));
    double wall = velstro::bench::Seconds(Clock::now() - start);
    devsim.Wait(std::chrono::seconds(10));
    double cpu = cli.CpuSeconds();

    // Every exchange is serial: each byte's echo or answer comes back before
    // the next goes out. Host to device and back, in order: 0x00 and its
    // answer, 0x55 and 0xAA, two length bytes and the loader each with its
    // echo, the final 0xAA, twelve report characters, 512 frames of 527 bytes
    // with 511 go-aheads, and a five-byte reply.
    double bytes = 2 + 2 + 2.0 * (2 + kLoaderBytes) + 1 + 12 + 512.0 * 527 + 511 + 5;
    double lineTime = bytes / kBytesPerSecond;
    // The device's erase time belongs to the job. The host's wait after the
    // report lasts until the clock's whole second changes: 0 to 1 s, 0.5 s
    // on average, so both figures are given.
    double minimum = lineTime + kEraseMs / 1000.0;

    std::printf("whole job at 38400 bit/s, loader %zu bytes (exit status %d)\n", kLoaderBytes,
                status);
    std::printf("  wall time:                       %8.2f s\n", wall);
    std::printf("  line-time minimum:               %8.2f s (%.0f bytes, plus %d ms erase)\n",
                minimum, bytes, kEraseMs);
    std::printf("  ratio to the line alone:         %.4f\n", wall / minimum);
    std::printf("  ratio with the mean 0.5 s wait:  %.4f (target at most 1.02)\n",
                wall / (minimum + 0.5));
    std::printf(
        "  uploader CPU time:               %8.3f s = %.2f%% of its wall time (target at most "
        "3%%)\n",
        cpu, 100.0 * cpu / wall);
    ::unlink(loader.c_str());
    ::unlink(image.c_str());
    return 0;
}
