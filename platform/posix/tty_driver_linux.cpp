/*
 * Linux tty ioctls beyond termios: a test for another opener's exclusive mode, a test for the
 * pseudo-terminal multiplexer node, and a get, modify, set pair that turns on the driver's
 * low-latency flag and later puts back only that one bit.
 */
#include "platform/posix/tty_driver_linux.h"

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace velstro::platform {

bool ExclusiveElsewhere(int fd) {
    int exclusive = 0;
    return ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

bool IsPseudoTerminalMultiplexer(const std::string& path) {
    struct stat node {};
    return ::stat(path.c_str(), &node) == 0 && S_ISCHR(node.st_mode) &&
           node.st_rdev == makedev(5, 2);
}

std::optional<int> EnableLowLatency(int fd) {
    serial_struct info{};
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0) return std::nullopt;
    // Returning nothing here leaves no flags to put back, so a flag that was already on stays on
    // after close.
    if ((info.flags & ASYNC_LOW_LATENCY) != 0) return std::nullopt;
    // Taken before the bit is set, so that RestoreLowLatency can clear it again.
    const int before = info.flags;
    info.flags |= ASYNC_LOW_LATENCY;
    if (::ioctl(fd, TIOCSSERIAL, &info) != 0) return std::nullopt;
    return before;
}

void RestoreLowLatency(int fd, int flags) {
    serial_struct info{};
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0) return;
    // Only our bit: anything else another program changed meanwhile stays.
    info.flags = (info.flags & ~ASYNC_LOW_LATENCY) | (flags & ASYNC_LOW_LATENCY);
    (void)::ioctl(fd, TIOCSSERIAL, &info);
}

}  // namespace velstro::platform
