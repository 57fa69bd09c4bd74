// A whole job at the real pace of the line: velstro-cli against
// velstro-devsim --paced (3840 bytes/s each way), once on a quiet machine and
// once beside busy programs that keep every core at work. Reports each job's
// wall time against the line-time minimum of the bytes the job must move, the
// busy job against the quiet one, and the uploader's CPU time as a share of
// its wall time.
//
//   paced_job_bench [--busy N]    N busy programs for the second job
//                                 (default 4; 0 runs the quiet job only)

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "tests/support/child_process.h"
#include "tests/support/pattern_bytes.h"

namespace {

constexpr double kBytesPerSecond = 3840.0;
constexpr std::size_t kLoaderBytes = 2048;
constexpr int kEraseMs = 50;  // the simulated device's default

// Programs that want every cycle they can get, at normal priority, as a
// compiler or a test run beside the job would; killed when it goes.
class BusyPrograms {
  public:
    explicit BusyPrograms(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyPrograms() {
        for (pid_t pid : pids_) ::kill(pid, SIGKILL);
        for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
    }
    BusyPrograms(const BusyPrograms&) = delete;
    BusyPrograms& operator=(const BusyPrograms&) = delete;

  private:
    std::vector<pid_t> pids_;
};

struct JobFigures {
    int status = -1;
    double wall = 0;
    double cpu = 0;
};

JobFigures RunJob(const std::string& loader, const std::string& image) {
    using velstro::bench::Clock;
    using velstro::test::ChildProcess;
    JobFigures figures;
    ChildProcess devsim(VELSTRO_DEVSIM_PATH, {"--paced", "--once"});
    std::string port;
    if (!devsim.WaitForStdoutLine(port, std::chrono::seconds(10))) {
        std::fprintf(stderr, "velstro-devsim did not start\n");
        return figures;
    }
    // The device is another machine: busy programs here must not slow its
    // side of the line, only ours. Needs the right to raise a priority;
    // without it the figure includes the simulator's own starving.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(devsim.pid()), -10);

    auto start = Clock::now();
    ChildProcess cli(VELSTRO_CLI_PATH, {"--port", port, "--loader", loader, "--image", image});
    figures.status = cli.Wait(std::chrono::minutes(5));
    figures.wall = velstro::bench::Seconds(Clock::now() - start);
    devsim.Wait(std::chrono::seconds(10));
    figures.cpu = cli.CpuSeconds();
    return figures;
}

void PrintJob(const char* title, const JobFigures& job, double minimum) {
    std::printf("%s (exit status %d)\n", title, job.status);
    std::printf("  wall time:                       %8.2f s\n", job.wall);
    std::printf("  ratio to the line alone:         %.4f\n", job.wall / minimum);
    std::printf("  ratio with the mean 0.5 s wait:  %.4f (target at most 1.01)\n",
                job.wall / (minimum + 0.5));
    std::printf(
        "  uploader CPU time:               %8.3f s = %.2f%% of its wall time (target at most "
        "0.3%%)\n",
        job.cpu, 100.0 * job.cpu / job.wall);
}

}  // namespace

int main(int argc, char** argv) {
    int busy = 4;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--busy") == 0 && i + 1 < argc) {
            busy = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: paced_job_bench [--busy N]\n");
            return 2;
        }
    }
    std::string loader =
        velstro::bench::WriteTemp("loader.bin", velstro::test::PatternBytes(kLoaderBytes, 1));
    std::string image =
        velstro::bench::WriteTemp("image.bin", velstro::test::PatternBytes(262144, 2));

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

    std::printf(
        "whole job at 38400 bit/s, loader %zu bytes; line-time minimum %.2f s "
        "(%.0f bytes, plus %d ms erase)\n",
        kLoaderBytes, minimum, bytes, kEraseMs);
    const JobFigures quiet = RunJob(loader, image);
    PrintJob("quiet machine", quiet, minimum);
    if (busy > 0) {
        JobFigures loaded;
        {
            BusyPrograms programs(busy);
            loaded = RunJob(loader, image);
        }
        char title[64];
        std::snprintf(title, sizeof title, "beside %d busy programs", busy);
        PrintJob(title, loaded, minimum);
        std::printf("  against the quiet job:           %.4f (target at most 1.02)\n",
                    loaded.wall / quiet.wall);
    }
    ::unlink(loader.c_str());
    ::unlink(image.c_str());
    return quiet.status == 0 ? 0 : 1;
}
