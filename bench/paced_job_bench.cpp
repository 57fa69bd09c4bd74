// A whole job at the real pace of the line: velstro-cli against
// velstro-devsim --paced (3840 bytes/s each way). Reports the job's wall time
// against the line-time minimum of the bytes the job must move, and the
// uploader's CPU time as a share of its wall time.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"

extern char** environ;

namespace {

constexpr double kBytesPerSecond = 3840.0;
constexpr std::size_t kLoaderBytes = 2048;
constexpr int kEraseMs = 50;  // the simulated device's default

pid_t Spawn(const std::vector<std::string>& args, const char* out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out != nullptr)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string FirstLine(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
        if (std::FILE* f = std::fopen(path.c_str(), "r")) {
            char buf[256] = {};
            bool got = std::fgets(buf, sizeof buf, f) != nullptr;
            std::fclose(f);
            std::string line(buf);
            if (got && !line.empty() && line.back() == '\n') {
                line.pop_back();
                return line;
            }
        }
        ::usleep(10000);
    }
    return {};
}

}  // namespace

int main() {
    using velstro::bench::Clock;
    std::string loader =
        velstro::bench::WriteTemp("loader.bin", velstro::bench::Pattern(kLoaderBytes, 1));
    std::string image = velstro::bench::WriteTemp("image.bin", velstro::bench::Pattern(262144, 2));
    std::string devsimOut = velstro::bench::WriteTemp("devsim.out", {});

    pid_t devsim = Spawn({VELSTRO_DEVSIM_PATH, "--paced", "--once"}, devsimOut.c_str());
    std::string port = FirstLine(devsimOut);
    if (devsim < 0 || port.empty()) {
        std::fprintf(stderr, "velstro-devsim did not start\n");
        return 1;
    }

    auto start = Clock::now();
    pid_t cli = Spawn({VELSTRO_CLI_PATH, "--port", port, "--loader", loader, "--image", image},
                      "/dev/null");
    int status = 0;
    rusage usage{};
    ::wait4(cli, &status, 0, &usage);
    double wall = velstro::bench::Seconds(Clock::now() - start);
    ::waitpid(devsim, nullptr, 0);
    double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;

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
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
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
    ::unlink(devsimOut.c_str());
    return 0;
}
