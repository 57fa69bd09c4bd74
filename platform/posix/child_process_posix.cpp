/*
 * Starts a program with posix_spawn, with standard input and error on /dev/null and standard
 * output on a pipe, and returns a PosixChild that reads that pipe and reaps the process. Start
 * closes the pipe's write end here and hands the pid and the read end to PosixChild. Wait records
 * the status once and returns it again on later calls. The destructor closes the output and, if
 * nothing has waited yet, sends SIGTERM and waits so that no zombie stays.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "platform/child_process.h"

extern char** environ;

namespace velstro::platform {

namespace {

class PosixChild final : public ChildProcess {
  public:
    PosixChild(pid_t pid, int output) : pid_(pid), output_(output) {}
    ~PosixChild() override {
        ::close(output_);
        // Never leave a zombie; a program still running is asked to end
        // first, so that it puts back what it holds.
        if (!waited_) {
            ::kill(pid_, SIGTERM);
            Wait();
        }
    }
    PosixChild(const PosixChild&) = delete;
    PosixChild& operator=(const PosixChild&) = delete;

    // Retries on EINTR and returns 0 at end of output, which comes once every copy of the pipe's
    // write end is closed.
    long ReadOutput(char* buffer, std::size_t size) override {
        for (;;) {
            ssize_t n = ::read(output_, buffer, size);
            if (n >= 0 || errno != EINTR) return static_cast<long>(n);
        }
    }

    // Once the process is reaped, its pid may belong to another process, so no signal is sent.
    void RequestEnd(int signal) override {
        if (!waited_) ::kill(pid_, signal);
    }

    int Wait() override {
        if (waited_) return status_;
        int raw = 0;
        while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
        if (WIFEXITED(raw)) {
            status_ = WEXITSTATUS(raw);
        } else if (WIFSIGNALED(raw)) {
            // A death by signal is reported as a shell would report it: SIGTERM (15) gives 143.
            status_ = 128 + WTERMSIG(raw);
        }
        return status_;
    }

  private:
    pid_t pid_;
    int output_;
    bool waited_ = false;
    int status_ = 255;
};

// Frees the spawn attributes on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  std::string& error) {
    // The spawned program gets the write end only as its descriptor 1, because dup2 clears
    // close-on-exec on that copy and both originals close at exec.
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    // This process blocks the end signals and ignores SIGPIPE; the program
    // starts as from a shell.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    // Without these flags, posix_spawn applies neither the mask nor the default set above.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno.
    int failed = ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes,
                               argv.data(), environ);
    ::close(pipeEnds[1]);
    if (failed != 0) {
        ::close(pipeEnds[0]);
        error = std::strerror(failed);
        return nullptr;
    }
    return std::make_unique<PosixChild>(pid, pipeEnds[0]);
}

std::string OwnExecutable() {
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return std::string(path, static_cast<std::size_t>(n));
}

}  // namespace velstro::platform
