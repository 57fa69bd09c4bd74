/*
 * Converts between UTF-8 and UTF-16 one code point at a time, with DecodeUtf8 and AppendUtf8 doing
 * the UTF-8 side; code points past U+FFFF go to and come from surrogate pairs.
 */
#include "platform/utf16.h"

#include "platform/utf8.h"

namespace velstro::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Each UTF-8 byte yields at most one UTF-16 unit, so this is an upper bound.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char decoded = DecodeUtf8(utf8, i);
        i += decoded.length;
        const char32_t cp = decoded.codePoint;
        // Example: U+1F600 less 0x10000 is 0xF600; its top ten bits 0x3D give 0xD83D, its low ten
        // 0x200 give 0xDE00.
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // The ++i takes the low half, so the loop's own ++i moves past the whole pair.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace velstro::platform
