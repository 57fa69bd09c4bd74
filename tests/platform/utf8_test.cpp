/*
 * Checks DecodeUtf8, which reads one character at a byte offset and returns its code point, its
 * byte length and whether it was well formed. It also checks AppendUtf8, which encodes a code
 * point and is verified by decoding its output back through DecodeUtf8.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace velstro::platform {
namespace {

// Ill-formed input always yields U+FFFD with length 1 and wellFormed false, so a caller moves past
// exactly one byte. A genuine U+FFFD in the text is told apart only by wellFormed.
TEST(DecodeUtf8, TakesWellFormedSequencesWholeAndOneByteOfAnythingElse) {
    struct Case {
        const char* name;
        std::string text;
        char32_t codePoint;
        std::size_t length;
        bool wellFormed;
    } cases[] = {
        {"ASCII", "A", U'A', 1, true},
        {"lowest two-byte", "\xC2\x80", 0x80, 2, true},
        {"three bytes", "\xE3\x82\xA4", 0x30A4, 3, true},
        {"last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
        {"a real U+FFFD", "\xEF\xBF\xBD", 0xFFFD, 3, true},
        {"stray continuation byte", "\x80", 0xFFFD, 1, false},
        {"overlong two-byte", "\xC1\xBF", 0xFFFD, 1, false},
        {"overlong three-byte", "\xE0\x9F\xBF", 0xFFFD, 1, false},
        {"surrogate", "\xED\xA0\x80", 0xFFFD, 1, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1, false},
        {"cut short", "\xE3\x82", 0xFFFD, 1, false},
        {"Latin-1 byte before ASCII", "\xE9.", 0xFFFD, 1, false},
        {"third byte not a continuation", "\xE3\x82.", 0xFFFD, 1, false},
    };
    // Decoding starts at offset 0 each time, so trailing bytes such as the '.' after E9 must not
    // be consumed.
    for (const auto& c : cases) {
        const Utf8Char got = DecodeUtf8(c.text, 0);
        EXPECT_EQ(got.codePoint, c.codePoint) << c.name;
        EXPECT_EQ(got.length, c.length) << c.name;
        EXPECT_EQ(got.wellFormed, c.wellFormed) << c.name;
    }
}

TEST(AppendUtf8, EncodesEachLengthSoThatItDecodesBack) {
    // The code points cover each encoded length: 'A' takes one byte, 0x7FF is the largest two-byte
    // value, 0xFFFF the largest three-byte value, and 0x10000 and 0x10FFFF are the smallest and
    // largest four-byte values.
    for (char32_t cp :
         {U'A', char32_t{0x7FF}, char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
        std::string text;
        AppendUtf8(text, cp);
        const Utf8Char back = DecodeUtf8(text, 0);
        // Requiring length == text.size() checks that AppendUtf8 wrote exactly one sequence and
        // nothing after it.
        EXPECT_TRUE(back.wellFormed && back.codePoint == cp && back.length == text.size())
            << "U+" << std::hex << static_cast<unsigned>(cp) << " came back as U+"
            << static_cast<unsigned>(back.codePoint) << " of " << std::dec << back.length << " of "
            << text.size() << " bytes";
    }
}

}  // namespace
}  // namespace velstro::platform
