#include <windows.h>
// After windows.h, whose types they use.
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/console_text.h"
#include "platform/win32/wide_text.h"

namespace velstro::platform {

namespace {

// The console behind the stream, or null for a file, a pipe or nothing.
HANDLE ConsoleOf(std::FILE* stream) {
    if (stream == nullptr) return nullptr;
    const int fd = ::_fileno(stream);
    if (fd < 0) return nullptr;
    auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

// Small enough for any console's buffer.
constexpr std::size_t kChunk = 8192;

}  // namespace

// The C library would hand a console the bytes in its code page (932 shows
// "¥" for "\" and mojibake for UTF-8); WriteConsoleW takes the characters.
// Redirected output stays UTF-8, which scripts and files expect.
bool WriteText(std::FILE* stream, std::string_view text) {
    HANDLE console = ConsoleOf(stream);
    if (console == nullptr) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    }
    // What went through the C library before comes first.
    std::fflush(stream);
    const std::wstring wide = Wide(text);
    std::size_t at = 0;
    while (at < wide.size()) {
        std::size_t count = std::min(kChunk, wide.size() - at);
        // A chunk never ends between the two halves of one character.
        const wchar_t last = wide[at + count - 1];
        if (count > 1 && at + count < wide.size() && last >= 0xD800 && last <= 0xDBFF) --count;
        DWORD written = 0;
        if (!::WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(count), &written,
                             nullptr) ||
            written == 0) {
            return false;
        }
        at += written;
    }
    return true;
}

bool IsWindowsConsole(std::FILE* stream) {
    return ConsoleOf(stream) != nullptr;
}

}  // namespace velstro::platform
