#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_access.h"

namespace velstro::platform {

int OpenFileForReading(const std::string& name) {
    // O_NONBLOCK so that a FIFO given by mistake cannot hang the open; it is
    // refused below like every other file that is not a regular one.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

long long FileLength(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

long long ReadFile(int fd, std::uint8_t* buffer, std::size_t count) {
    ssize_t n;
    do {
        n = ::read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    return static_cast<long long>(n);
}

void CloseFile(int fd) {
    if (fd >= 0) ::close(fd);
}

std::FILE* CreateTextFile(const std::string& name) {
    return std::fopen(name.c_str(), "we");
}

}  // namespace velstro::platform
