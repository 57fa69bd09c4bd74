#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "platform/child_process.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace velstro::platform {

namespace {

class PosixChild final : public ChildProcess {
  public:
    PosixChild(pid_t pid, UniqueFd input, UniqueFd output)
        : pid_(pid), input_(std::move(input)), output_(std::move(output)) {}
    ~PosixChild() override {
        output_.reset();
        // Never leave a zombie; a program still running is asked to end
        // first, so that it puts back what it holds.
        if (!waited_) {
            RequestEnd(SIGTERM);
            Wait();
        }
    }
    PosixChild(const PosixChild&) = delete;
    PosixChild& operator=(const PosixChild&) = delete;

    long ReadOutput(char* buffer, std::size_t size) override {
        for (;;) {
            ssize_t n = ::read(output_.get(), buffer, size);
            if (n >= 0 || errno != EINTR) return static_cast<long>(n);
        }
    }

    void RequestEnd(int signal) override {
        if (waited_) return;
        ::kill(pid_, signal);
        if (input_.valid()) {
            // SIGPIPE is ignored: a program that has ended already makes
            // this write fail, which is all right.
            const auto word = static_cast<unsigned char>(signal);
            (void)!::write(input_.get(), &word, 1);
            input_.reset();
        }
    }

    int Wait() override {
        if (waited_) return status_;
        int raw = 0;
        while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
        input_.reset();
        if (WIFEXITED(raw)) {
            status_ = WEXITSTATUS(raw);
        } else if (WIFSIGNALED(raw)) {
            status_ = 128 + WTERMSIG(raw);
        }
        return status_;
    }

  private:
    pid_t pid_;
    UniqueFd input_;
    UniqueFd output_;
    bool waited_ = false;
    int status_ = 255;
};

// Between fork and exec: only calls that are safe in the copy of a process
// with threads (no allocation, no locks). Never returns.
[[noreturn]] void BecomeProgram(const char* program, char* const* argv, pid_t parent, int input,
                                int output, int nullDevice, int report) {
    // A parent killed outright (SIGKILL) runs no code of its own: the kernel
    // hangs the job up, and the job ends and releases its port as on a
    // closed terminal. Linux ties this to the thread that forked: the main
    // thread, which lives as long as the jobs.
    (void)::prctl(PR_SET_PDEATHSIG, SIGHUP);
    // The parent may have ended before the request was made.
    if (::getppid() != parent) ::_exit(128 + SIGHUP);
    if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(nullDevice, 2) < 0) {
        const int err = errno;
        (void)!::write(report, &err, sizeof err);
        ::_exit(127);
    }
    // This process blocks the end signals and ignores SIGPIPE; the program
    // starts as from a shell.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::sigaction(s, &plain, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(program, argv, environ);
    const int err = errno;
    (void)!::write(report, &err, sizeof err);
    ::_exit(127);
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
    bool Open() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return false;
        read.reset(ends[0]);
        write.reset(ends[1]);
        return true;
    }
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  std::string& error) {
    // Every descriptor is close-on-exec: another job started later inherits
    // none of this one's pipes, so each input ends when its parent does.
    Pipe input;
    Pipe output;
    Pipe report;
    UniqueFd nullDevice(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!input.Open() || !output.Open() || !report.Open() || !nullDevice.valid()) {
        error = std::strerror(errno);
        return nullptr;
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (pid == 0) {
        BecomeProgram(program.c_str(), argv.data(), parent, input.read.get(), output.write.get(),
                      nullDevice.get(), report.write.get());
    }
    input.read.reset();
    output.write.reset();
    report.write.reset();
    // The report pipe closes at exec: no bytes, the program runs.
    int err = 0;
    ssize_t n;
    do {
        n = ::read(report.read.get(), &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof err)) {
        int raw = 0;
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        error = std::strerror(err);
        return nullptr;
    }
    return std::make_unique<PosixChild>(pid, std::move(input.write), std::move(output.read));
}

std::string OwnExecutable() {
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return std::string(path, static_cast<std::size_t>(n));
}

}  // namespace velstro::platform
