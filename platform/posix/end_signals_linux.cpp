/*
 * Turns SIGINT, SIGTERM, SIGHUP and SIGQUIT into readable events: the constructor blocks them in
 * the calling thread and opens a signalfd on them, and Wait polls that descriptor together with a
 * WakeEvent and an optional extra one. Request stores a signal number and wakes Wait, which
 * returns it like a kernel signal. The destructor drains pending signals before it restores the
 * old mask.
 */
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/end_signals.h"
#include "platform/unique_fd.h"
#include "platform/wake_event.h"

namespace velstro::platform {

struct EndSignals::State {
    UniqueFd fd;
    WakeEvent wake;
    sigset_t old{};
    // 0 means no request; Wait takes a request out with exchange(0), so each request is returned
    // once.
    std::atomic<int> requested{0};
};

namespace {

sigset_t EndingSet() {
    sigset_t set;
    ::sigemptyset(&set);
    ::sigaddset(&set, SIGINT);
    ::sigaddset(&set, SIGTERM);
    ::sigaddset(&set, SIGHUP);
    ::sigaddset(&set, SIGQUIT);
    return set;
}

}  // namespace

EndSignals::EndSignals() : state_(std::make_unique<State>()) {
    sigset_t set = EndingSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &state_->old);
    state_->fd.reset(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
}

EndSignals::~EndSignals() {
    // Taken here, a request that came after the last Wait does not end the
    // process with its default action once the mask is back.
    signalfd_siginfo info{};
    while (state_->fd.valid() && ::read(state_->fd.get(), &info, sizeof info) == sizeof info) {
    }
    state_->fd.reset();
    ::pthread_sigmask(SIG_SETMASK, &state_->old, nullptr);
}

int EndSignals::Wait(int timeoutMs) {
    return Wait(timeoutMs, -1);
}

// Returns a signal number, or 0 on timeout, on a bare Wake, or when only alsoFd is ready, which
// the caller must then check itself. A Request is looked at before the signalfd.
int EndSignals::Wait(int timeoutMs, int alsoFd) {
    // poll passes over a negative descriptor.
    pollfd p[3] = {
        {state_->fd.get(), POLLIN, 0}, {state_->wake.Descriptor(), POLLIN, 0}, {alsoFd, POLLIN, 0}};
    int ready = ::poll(p, 3, timeoutMs);
    if (ready <= 0) return 0;
    if (p[1].revents != 0) {
        state_->wake.Drain();
        if (int requested = state_->requested.exchange(0); requested != 0) return requested;
    }
    if (p[0].revents == 0) return 0;
    signalfd_siginfo info{};
    if (::read(state_->fd.get(), &info, sizeof info) != sizeof info) return 0;
    return static_cast<int>(info.ssi_signo);
}

int EndSignals::Descriptor() const {
    return state_->fd.get();
}

void EndSignals::Wake() {
    state_->wake.Signal();
}

void EndSignals::Request(int signal) {
    state_->requested.store(signal);
    state_->wake.Signal();
}

}  // namespace velstro::platform
