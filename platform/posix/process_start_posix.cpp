#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/process_start.h"

namespace velstro::platform {

void PrepareProcess() {
    // open() takes the lowest free number: in order, each closed one of 0-2
    // gets the null device. A program started with `>&-` would otherwise
    // open its port as descriptor 1 and write its progress into the device.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace velstro::platform
