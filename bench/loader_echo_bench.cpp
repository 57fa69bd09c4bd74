// Loader transfer over a pseudo-terminal: the engine against the unpaced
// simulated device, beside a minimal write-poll-read echo loop on the same
// kind of pseudo-terminal. Reports microseconds per echoed byte of each and
// the ratio of their medians.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "bench/loader_timing.h"
#include "platform/unique_fd.h"
#include "sim/device_config.h"
#include "sim/pty.h"
#include "tests/support/pattern_bytes.h"

namespace {

using velstro::bench::Clock;
using velstro::platform::UniqueFd;

constexpr std::size_t kLoaderBytes = 4096;
// Length bytes and loader, each waiting for its echo.
constexpr std::size_t kEchoedBytes = kLoaderBytes + 2;
constexpr int kRounds = 7;

std::string g_loaderPath;

// Both ends as small as they can be: the peer echoes whatever it reads, the
// host writes one byte, polls, reads one byte.
double MinimalEchoSeconds(std::size_t bytes) {
    std::string error;
    std::optional<velstro::sim::RawPty> pty = velstro::sim::OpenRawPty(&error);
    if (!pty) {
        std::fprintf(stderr, "pseudo-terminal: %s\n", error.c_str());
        std::exit(1);
    }
    const int master = pty->master.get();
    UniqueFd slave(::open(pty->slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios tio{};
    if (::tcgetattr(slave.get(), &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave.get(), TCSANOW, &tio);
    }
    std::atomic<bool> stop{false};
    std::thread peer([&] {
        std::uint8_t buf[64];
        while (!stop.load()) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) (void)!::write(master, buf, static_cast<std::size_t>(n));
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
    double seconds = velstro::bench::Seconds(Clock::now() - start);
    stop = true;
    peer.join();
    return seconds;
}

// Each iteration is one whole transfer; only the transfer is timed.
void BM_MinimalEchoLoop(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(MinimalEchoSeconds(kEchoedBytes));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEchoedBytes));
}

void BM_EngineAgainstSimulatedDevice(benchmark::State& state) {
    for (auto _ : state) {
        state.SetIterationTime(velstro::bench::TimeSendLoaderSeconds(g_loaderPath, {}));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEchoedBytes));
}

// Seven rounds of each, interleaved in one run (see main), so that a change
// of the machine's load touches both alike.
BENCHMARK(BM_MinimalEchoLoop)->UseManualTime()->Iterations(1)->Repetitions(kRounds);
BENCHMARK(BM_EngineAgainstSimulatedDevice)->UseManualTime()->Iterations(1)->Repetitions(kRounds);

// The console's table, then the ratio of the two medians.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") {
                const double seconds =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                mediansUs_[run.run_name.function_name] =
                    seconds * 1e6 / static_cast<double>(kEchoedBytes);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double engine = mediansUs_["BM_EngineAgainstSimulatedDevice"];
        const double minimal = mediansUs_["BM_MinimalEchoLoop"];
        std::printf("loader transfer, %zu bytes, median of %d rounds\n", kLoaderBytes, kRounds);
        std::printf("  engine + simulated device: %8.1f us per echoed byte\n", engine);
        std::printf("  minimal echo loop:         %8.1f us per echoed byte\n", minimal);
        if (minimal > 0) std::printf("  ratio: %.2f (target at most 1.30)\n", engine / minimal);
    }

  private:
    std::map<std::string, double> mediansUs_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    g_loaderPath =
        velstro::bench::WriteTemp("loader.bin", velstro::test::PatternBytes(kLoaderBytes, 3));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ::unlink(g_loaderPath.c_str());
    return 0;
}
