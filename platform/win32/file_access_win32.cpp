#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <climits>

#include "platform/file_access.h"
#include "platform/win32/wide_text.h"

namespace velstro::platform {

int OpenFileForReading(const std::string& name) {
    // Binary: the loader and the image go out byte for byte, CR, LF and
    // Ctrl-Z included. The wide form: the name is UTF-8, and the ANSI code
    // page of the narrow one cannot hold every name.
    int fd = ::_wopen(Wide(name).c_str(), _O_BINARY | _O_RDONLY);
    if (fd < 0) return -1;
    struct _stat64 st {};
    // A device such as NUL or CON opens too; it is no loader and no image.
    if (::_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        ::_close(fd);
        return -1;
    }
    return fd;
}

long long FileLength(int fd) {
    return ::_filelengthi64(fd);
}

long long ReadFile(int fd, std::uint8_t* buffer, std::size_t count) {
    auto n = static_cast<unsigned int>(count > INT_MAX ? INT_MAX : count);
    return ::_read(fd, buffer, n);
}

void CloseFile(int fd) {
    if (fd >= 0) ::_close(fd);
}

}  // namespace velstro::platform
