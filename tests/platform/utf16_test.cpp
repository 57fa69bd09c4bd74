// The UTF-16 conversions that every Win32 call's text goes through, checked
// on any platform.

#include "platform/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace velstro::platform {
namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

TEST(Utf16, ConvertsAndReplacesWhatIsMalformed) {
    // Each byte of a malformed sequence becomes its own U+FFFD: the overlong slash gives two, the
    // cut-off E3 83 gives two, and the encoded surrogate gives three.
    const Utf8Case cases[] = {
        {"ascii", "COM1", u"COM1"},
        {"japanese", "バージョン情報 velstro1.01(&A)...", u"バージョン情報 velstro1.01(&A)..."},
        {"outside the BMP", "\xF0\x9F\x94\x8C", u"\U0001F50C"},
        {"a Latin-1 byte", "caf\xE9.bin", u"caf\uFFFD.bin"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"cut-off sequence", "a\xE3\x83", u"a\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    };
    // The case name is streamed into any failure message, so a failing case can be identified.
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(ToUtf16(c.utf8), c.utf16) << c.name;
    }
}

TEST(Utf16, BackToUtf8) {
    // U+1F50C arrives as a surrogate pair and must come out as one four-byte sequence, not as two
    // encoded surrogates.
    EXPECT_EQ(ToUtf8(u"バージョン情報 \U0001F50C"), "バージョン情報 \xF0\x9F\x94\x8C");
    // Only the lone unit is replaced; the x after it is kept.
    EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx")
        << "a lone surrogate becomes U+FFFD";
}

}  // namespace
}  // namespace velstro::platform
