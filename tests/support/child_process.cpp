/*
 * Runs a program as a child with posix_spawn and collects its stdout and stderr through pipes into
 * out_ and err_. Pump is the only reader: it polls both pipes and, when asked, a process
 * descriptor that becomes readable once the child has ended. The WaitFor calls pump until their
 * text appears, the deadline passes or both pipes have ended. Wait reaps the child with wait4,
 * keeping its resource usage for CpuSeconds, kills it on time-out, then drains both pipes to end
 * of file.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

extern char** environ;

namespace velstro::test {

namespace {

// This process's environment with `changes` applied, as storage for envp.
std::vector<std::string> EnvironmentWith(const ChildEnvironment& changes) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        // A name in changes drops the inherited entry, and only names with a value are added back,
        // so a nullopt value removes a variable.
        if (!changes.contains(std::string(entry.substr(0, entry.find('='))))) {
            entries.emplace_back(entry);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workingDir, ChildStreams streams,
                           const ChildEnvironment& environment) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe ends carry O_CLOEXEC, so the child keeps only the copies dup2 places on its
    // standard streams.
    if (streams.closeStdout) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    }
    if (streams.closeStderr) {
        posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    }
    if (streams.closeStdin) {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    } else {
        // Standard input comes from /dev/null, so the child never reads the test's own input.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText = EnvironmentWith(environment);
    std::vector<char*> envp;
    // envp points into envText, which must stay alive until posix_spawn has returned.
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid_ = -1;
    } else {
        // Readable once the child has ended: Wait blocks on it with the pipes.
        endFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && status_ == -2) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
    if (endFd_ >= 0) ::close(endFd_);
}

void ChildProcess::Pump(int timeoutMs, bool untilEnd) {
    // The end of the process stays readable once it has come: only a caller
    // that looks for it next asks for it.
    pollfd fds[3] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}, {untilEnd ? endFd_ : -1, POLLIN, 0}};
    if (::poll(fds, 3, timeoutMs) <= 0) return;
    char buf[4096];
    // Only the two pipes are read; the process descriptor only wakes poll.
    for (int i = 0; i < 2; ++i) {
        if (fds[i].revents == 0 || fds[i].fd < 0) continue;
        // At most one read of 4096 bytes per pipe per call; callers loop.
        ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
            (i == 0 ? out_ : err_).append(buf, static_cast<std::size_t>(n));
        } else {
            // End of that pipe: stop polling it.
            ::close(fds[i].fd);
            (i == 0 ? outFd_ : errFd_) = -1;
        }
    }
}

namespace {

// Whole milliseconds to the deadline, at least 1 until it has passed, 0 after.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    // Rounding up gives a remainder of 0.3 ms a wait of 1 ms rather than 0, which would make poll
    // return at once.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

}  // namespace

bool ChildProcess::WaitForStdoutLine(std::string& line, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The line stays in out_, so repeated calls return the same first line.
    while (out_.find('\n') == std::string::npos) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0 || (outFd_ < 0 && errFd_ < 0)) return false;
        Pump(left, false);
    }
    line = out_.substr(0, out_.find('\n'));
    return true;
}

bool ChildProcess::WaitForStderr(const std::string& text, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (err_.find(text) == std::string::npos) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0 || (outFd_ < 0 && errFd_ < 0)) return false;
        Pump(left, false);
    }
    return true;
}

bool ChildProcess::WaitForStdout(const std::string& text, std::size_t times,
                                 std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto count = [&] {
        std::size_t found = 0;
        // Matches are counted without overlap: "aa" is found once in "aaa".
        for (std::size_t at = out_.find(text); at != std::string::npos;
             at = out_.find(text, at + text.size())) {
            ++found;
        }
        return found;
    };
    while (count() < times) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0 || (outFd_ < 0 && errFd_ < 0)) return false;
        Pump(left, false);
    }
    return true;
}

void ChildProcess::CloseStdout() {
    if (outFd_ >= 0) ::close(outFd_);
    outFd_ = -1;
}

void ChildProcess::Signal(int sig) {
    // Signals only a child not yet reaped, so a reused pid is never hit.
    if (pid_ > 0 && status_ == -2) ::kill(pid_, sig);
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (status_ == -2) {
        int raw = 0;
        // WNOHANG lets the loop keep to its deadline; usage_ receives the child's resource usage
        // for CpuSeconds.
        pid_t done = ::wait4(pid_, &raw, WNOHANG, &usage_);
        if (done == pid_) {
            // A child killed by a signal reports 128 plus the signal number, so SIGKILL gives 137.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        const int left = MillisecondsLeft(deadline);
        if (left == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            // A time-out is reported as -1, after the child has been killed and reaped.
            status_ = -1;
            break;
        }
        if (endFd_ < 0 && outFd_ < 0 && errFd_ < 0) {
            // Nothing to wait on (no process descriptor from this kernel):
            // the end is a moment away once both outputs have ended.
            ::usleep(1000);
        } else {
            // Output, or the end of the process, whichever comes first;
            // without a process descriptor, a look at the process now and then.
            Pump(endFd_ >= 0 ? left : std::min(left, 20), true);
        }
    }
    while (outFd_ >= 0 || errFd_ >= 0) Pump(-1, false);
    return status_;
}

double ChildProcess::CpuSeconds() const {
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    // User time plus system time of the reaped child, from the usage wait4 stored.
    return seconds(usage_.ru_utime) + seconds(usage_.ru_stime);
}

}  // namespace velstro::test
