#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "cli/console.h"
#include "platform/unique_fd.h"

namespace velstro::cli {

namespace {

// The signal handler only writes a byte to this pipe.
int g_signalPipe = -1;

extern "C" void OnSignal(int) {
    if (g_signalPipe >= 0) {
        char b = 1;
        (void)!::write(g_signalPipe, &b, 1);
    }
}

}  // namespace

struct SignalCatcher::State {
    platform::UniqueFd read;
    platform::UniqueFd write;
    struct sigaction oldInt {};
    struct sigaction oldTerm {};
};

SignalCatcher::SignalCatcher() : state_(std::make_unique<State>()) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        state_->read.reset(fds[0]);
        state_->write.reset(fds[1]);
        g_signalPipe = fds[1];
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, &state_->oldInt);
    ::sigaction(SIGTERM, &sa, &state_->oldTerm);
}

SignalCatcher::~SignalCatcher() {
    ::sigaction(SIGINT, &state_->oldInt, nullptr);
    ::sigaction(SIGTERM, &state_->oldTerm, nullptr);
    g_signalPipe = -1;
}

bool SignalCatcher::Wait(int timeoutMs) {
    pollfd fd{state_->read.get(), POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) return false;
    char b;
    while (::read(state_->read.get(), &b, 1) > 0) {
    }
    return true;
}

bool StderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace velstro::cli
