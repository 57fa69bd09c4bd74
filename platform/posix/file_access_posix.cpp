#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_access.h"

namespace velstro::platform {

namespace {

// What a name is when it is no regular file.
std::string NotAFile(mode_t mode) {
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (S_ISFIFO(mode)) return "Not a regular file: a FIFO";
    if (S_ISSOCK(mode)) return "Not a regular file: a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "Not a regular file: a device";
    return "Not a regular file";
}

}  // namespace

int OpenFileForReading(const std::string& name) {
    std::string reason;
    return OpenFileForReading(name, reason);
}

int OpenFileForReading(const std::string& name, std::string& reason) {
    // O_NONBLOCK so that a FIFO given by mistake cannot hang the open; it is
    // refused below like every other file that is not a regular one.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = NotAFile(st.st_mode);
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

std::string LastFileError() {
    return std::strerror(errno);
}

void CloseFile(int fd) {
    if (fd >= 0) ::close(fd);
}

std::FILE* CreateTextFile(const std::string& name) {
    return std::fopen(name.c_str(), "we");
}

}  // namespace velstro::platform
