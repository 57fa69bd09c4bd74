#include <windows.h>

#include "platform/file_identity.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace velstro::platform {

FileIdentity IdentifyFile(const std::string& name) {
    FileIdentity identity;
    if (name.empty()) return identity;
    const std::wstring wide = Wide(name);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // "COM1", "NUL" and other device names have no attributes, yet
        // lead somewhere: nowhere a file may be written.
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return identity;
        identity.exists = true;
        return identity;
    }
    identity.exists = true;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return identity;
    // No access asked: only the file's identity is read.
    UniqueHandle file(::CreateFileW(wide.c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) return identity;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) return identity;
    identity.regular = true;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return identity;
}

}  // namespace velstro::platform
