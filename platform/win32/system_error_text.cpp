#include "platform/win32/system_error_text.h"

#include "platform/win32/wide_text.h"

namespace velstro::platform {

std::string SystemErrorText(DWORD error) {
    // The wide form: the system's words in any language, as UTF-8 like every
    // text inside the program (the A form gives the ANSI code page's bytes).
    wchar_t text[512];
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               error, 0, text, sizeof text / sizeof text[0], nullptr);
    while (n > 0 && (text[n - 1] == L'\n' || text[n - 1] == L'\r' || text[n - 1] == L' ')) --n;
    if (n == 0) return "error " + std::to_string(error);
    return Narrow(std::wstring_view(text, n));
}

}  // namespace velstro::platform
