/*
 * Decodes one UTF-8 sequence and encodes one code point, following UTF-8's table of well-formed
 * byte sequences; ToUtf16 and ToUtf8 build on these two.
 */
#include "platform/utf8.h"

namespace velstro::platform {

Utf8Char DecodeUtf8(std::string_view text, std::size_t at) {
    // Reads without a bounds check: byte(0) relies on at < text.size(), and every later byte(k)
    // comes after the at + length test below.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};

    // The lead byte gives the length and the range of the second byte, which
    // is what excludes overlong forms, surrogates and values past U+10FFFF.
    std::size_t length = 0;
    char32_t codePoint = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, so two-byte leads start at
    // 0xC2; leads from 0xF5 up leave length at 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F;
        // After E0, a second byte below A0 would be an overlong three-byte form; after ED, one
        // above 9F would encode a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07;
        // After F0, a second byte below 90 is overlong; after F4, one above 8F passes U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    const Utf8Char malformed{0xFFFD, 1, false};
    if (length == 0 || at + length > text.size()) return malformed;
    if (byte(1) < low || byte(1) > high) return malformed;
    // Example: E2 82 AC starts at 0x02, then (0x02 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C =
    // 0x20AC.
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return malformed;
        codePoint = (codePoint << 6) | (byte(k) & 0x3F);
    }
    return {codePoint, length, true};
}

void AppendUtf8(std::string& out, char32_t cp) {
    // The thresholds pick the shortest form: one byte below 0x80, two below 0x800, three below
    // 0x10000, otherwise four.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace velstro::platform
