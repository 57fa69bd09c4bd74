#include "sim/wakeup.h"

#include <fcntl.h>
#include <unistd.h>

namespace velstro::sim {

Wakeup::Wakeup() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        read_.reset(fds[0]);
        write_.reset(fds[1]);
    }
}

void SignalFd(int fd) {
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing more is needed.
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
}

void Wakeup::Signal() const {
    SignalFd(write_.get());
}

void Wakeup::Drain() const {
    char buffer[64];
    while (::read(read_.get(), buffer, sizeof buffer) > 0) {
    }
}

}  // namespace velstro::sim
