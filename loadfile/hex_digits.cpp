/*
 * Turns hex digit text into record bytes: each character gets its value from DigitValue, and each
 * pair of digits becomes one byte, high digit first.
 */
#include "loadfile/hex_digits.h"

namespace velstro::loadfile {
namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool IsHexDigit(char c) {
    return DigitValue(c) >= 0;
}

int DecodeHex(std::string_view digits, RecordBytes& bytes) {
    if (digits.size() % 2 != 0 || digits.size() / 2 > bytes.size()) return -1;
    const std::size_t count = digits.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        const int high = DigitValue(digits[2 * i]);
        const int low = DigitValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) return -1;
        // For example, "1A" gives 1 << 4 | 10 = 0x1A. A bad digit returns -1 after the earlier
        // pairs have already been written.
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return static_cast<int>(count);
}

}  // namespace velstro::loadfile
