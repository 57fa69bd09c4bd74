#include <sys/eventfd.h>

#include <cstdint>

#include "platform/wake_event.h"

namespace velstro::platform {

// An eventfd is one descriptor that counts.
WakeEvent::WakeEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WakeEvent::Signal() const {
    std::uint64_t one = 1;
    // A counter at its limit already holds a wake-up.
    (void)!::write(fd_.get(), &one, sizeof one);
}

void WakeEvent::Drain() const {
    std::uint64_t count = 0;
    (void)!::read(fd_.get(), &count, sizeof count);
}

}  // namespace velstro::platform
