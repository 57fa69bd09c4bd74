#pragma once

#include <string>
#include <string_view>

#include "platform/utf16.h"

// UTF-8 texts of the program, names of files and ports among them, as the
// W calls take them (wchar_t is UTF-16 on Windows), and back. Never through
// the ANSI code page, which cannot hold every name.

namespace velstro::platform {

inline std::wstring Wide(std::string_view utf8) {
    const std::u16string text = ToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

inline std::string Narrow(std::wstring_view text) {
    return ToUtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace velstro::platform
