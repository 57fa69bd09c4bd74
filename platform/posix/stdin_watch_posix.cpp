#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/stdin_watch.h"
#include "platform/wake_event.h"

namespace velstro::platform {

namespace {

// The signal that the input's first byte, or its end, stands for.
int WaitForWord(const WakeEvent& stop) {
    pollfd p[2] = {{0, POLLIN, 0}, {stop.Descriptor(), POLLIN, 0}};
    for (;;) {
        int ready = ::poll(p, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || p[1].revents != 0) return 0;
        if (p[0].revents == 0) continue;
        unsigned char word = 0;
        ssize_t n = ::read(0, &word, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return n == 1 && word != 0 ? word : SIGHUP;
    }
}

}  // namespace

struct StdinWatch::State {
    WakeEvent stop;
    std::thread watcher;
};

StdinWatch::StdinWatch(EndSignals& signals) : state_(std::make_unique<State>()) {
    State& state = *state_;
    // The end signals are blocked in the thread, as in every thread here.
    state.watcher = std::thread([&state, &signals] {
        if (int signal = WaitForWord(state.stop); signal != 0) signals.Request(signal);
    });
}

StdinWatch::~StdinWatch() {
    state_->stop.Signal();
    state_->watcher.join();
}

}  // namespace velstro::platform
