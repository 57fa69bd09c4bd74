#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/file_access.h"
#include "platform/win32/wide_text.h"

namespace velstro::platform {

int OpenFileForReading(const std::string& name) {
    std::string reason;
    return OpenFileForReading(name, reason);
}

int OpenFileForReading(const std::string& name, std::string& reason) {
    // Binary: the loader and the image go out byte for byte, CR, LF and
    // Ctrl-Z included. The wide form: the name is UTF-8, and the ANSI code
    // page of the narrow one cannot hold every name.
    const std::wstring wide = Wide(name);
    int fd = ::_wopen(wide.c_str(), _O_BINARY | _O_RDONLY);
    if (fd < 0) {
        const int error = errno;
        // A folder fails to open as "Permission denied"; say what it is. The
        // system's attributes, unlike the C run-time's stat, take a folder's
        // name with its trailing backslash too.
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        reason = folder ? std::strerror(EISDIR) : std::strerror(error);
        return -1;
    }
    // A device such as NUL or CON opens too; it is no loader and no image.
    // The run-time cannot even stat a console, so ask the system what it is.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        reason = "Not a regular file: a device";
        ::_close(fd);
        return -1;
    }
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) {
        reason = std::strerror(errno);
        ::_close(fd);
        return -1;
    }
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        reason = (st.st_mode & _S_IFMT) == _S_IFDIR ? std::strerror(EISDIR)
                                                    : "Not a regular file: a device";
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

std::string LastFileError() {
    return std::strerror(errno);
}

void CloseFile(int fd) {
    if (fd >= 0) ::_close(fd);
}

std::FILE* CreateTextFile(const std::string& name) {
    return ::_wfopen(Wide(name).c_str(), L"wb");
}

}  // namespace velstro::platform
