// What a user of a real adapter waits for: how long `velstro-cli --list-ports`
// takes, and the loader transfer of a 4 KiB loader (each byte waits for its
// echo) against the simulated device whose echoes come late by 0, 1 and 16 ms:
// a USB adapter's latency timer holds received bytes for 16 ms unless the port
// is opened with low latency, which brings it to 1 ms.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/loader_timing.h"
#include "sim/device_config.h"
#include "tests/support/child_process.h"
#include "tests/support/pattern_bytes.h"

namespace {

using velstro::bench::Clock;

constexpr std::size_t kLoaderBytes = 4096;
constexpr int kListRuns = 21;

// Median wall time of `velstro-cli <option>`, start-up included.
double CliMillis(const char* option) {
    std::vector<double> runs;
    for (int i = 0; i < kListRuns; ++i) {
        auto start = Clock::now();
        velstro::test::ChildProcess cli(VELSTRO_CLI_PATH, {option});
        if (!cli.started()) {
            std::fprintf(stderr, "cannot start %s\n", VELSTRO_CLI_PATH);
            std::exit(1);
        }
        const int status = cli.Wait(std::chrono::seconds(30));
        runs.push_back(velstro::bench::Seconds(Clock::now() - start) * 1e3);
        if (status != 0) {
            std::fprintf(stderr, "velstro-cli %s failed: %s\n", option, cli.err().c_str());
            std::exit(1);
        }
    }
    return velstro::bench::Median(runs);
}

double LoaderSeconds(const std::string& loaderPath, bool paced, int echoDelayMs) {
    velstro::sim::DeviceConfig config;
    config.paced = paced;
    config.echoDelayMs = echoDelayMs;
    return velstro::bench::TimeSendLoaderSeconds(loaderPath, config);
}

}  // namespace

int main() {
    // --version beside it: what the program's start alone costs.
    std::printf("velstro-cli --list-ports: %.1f ms, --version: %.1f ms (medians of %d runs)\n",
                CliMillis("--list-ports"), CliMillis("--version"), kListRuns);
    std::fflush(stdout);

    std::string loader =
        velstro::bench::WriteTemp("loader.bin", velstro::test::PatternBytes(kLoaderBytes, 7));

    struct Row {
        const char* what;
        bool paced;
        int delayMs;
        int rounds;
    } rows[] = {
        {"no line time, no echo delay", false, 0, 3},
        {"38400 bit/s, echo at once", true, 0, 3},
        {"38400 bit/s, echo delay 1 ms (low latency)", true, 1, 1},
        {"38400 bit/s, echo delay 16 ms (no low latency)", true, 16, 1},
    };
    std::printf("loader transfer of %zu bytes (+2 length bytes), each byte waiting for its echo\n",
                kLoaderBytes);
    double lowLatency = 0;
    for (const auto& row : rows) {
        std::vector<double> runs;
        for (int i = 0; i < row.rounds; ++i)
            runs.push_back(LoaderSeconds(loader, row.paced, row.delayMs));
        double s = velstro::bench::Median(runs);
        if (row.delayMs == 1) lowLatency = s;
        std::printf("  %-48s %7.2f s  (%.2f ms per byte)", row.what, s,
                    s * 1e3 / static_cast<double>(kLoaderBytes + 2));
        if (row.delayMs == 16 && lowLatency > 0)
            std::printf("  %.1fx the low-latency time", s / lowLatency);
        std::printf("\n");
        std::fflush(stdout);
    }
    ::unlink(loader.c_str());
    return 0;
}
