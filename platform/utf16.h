#pragma once

#include <string>
#include <string_view>

// The program keeps its texts in UTF-8; the Win32 calls take UTF-16.
// Written out here rather than with the system's converters so that the
// conversions, and the dialog templates built with them, can be checked on
// any platform.

namespace velstro::platform {

// Malformed input becomes U+FFFD, one per bad byte, as the platform's
// converter does: a name in another encoding still shows.
std::u16string ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view utf16);

}  // namespace velstro::platform
