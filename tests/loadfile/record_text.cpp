/*
 * Builds load file lines for tests. Srec and Ihex pack a count, an address and the data into
 * bytes, append their format's checksum and turn the bytes into upper-case hex through Hex.
 * BadChecksum and LowerHex then alter a finished line, and Join puts lines together into one file
 * text. FirstDifference reports where two byte images part, for failure messages.
 */
#include "tests/loadfile/record_text.h"

#include <algorithm>
#include <cstdio>

namespace velstro::loadfile::test {
namespace {

// Two upper-case digits for each byte, so {0x0A, 0xFF} gives "0AFF"; the three-character buffer
// holds the two digits and the terminator.
std::string Hex(const Bytes& bytes) {
    std::string text;
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text;
}

}  // namespace

std::string Srec(int type, std::uint32_t address, const Bytes& data) {
    // Address width in bytes for each record type S0 to S9, indexed by type.
    static constexpr int kAddressBytes[10] = {2, 2, 3, 4, 2, 2, 3, 4, 3, 2};
    const int width = kAddressBytes[type];
    // The count byte covers the address, the data and the checksum: type 1 with two data bytes
    // gives 2 + 2 + 1 = 5.
    Bytes body{static_cast<std::uint8_t>(width + data.size() + 1)};
    // Address bytes go most significant first: width 3 with 0x030000 gives 03 00 00.
    for (int i = width - 1; i >= 0; --i)
        body.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
    body.insert(body.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (std::uint8_t b : body) sum += b;
    // The checksum is the ones' complement of the low byte of the sum over count, address and
    // data; a sum of 0x1FE gives 0x01.
    body.push_back(static_cast<std::uint8_t>(~sum));
    return "S" + std::to_string(type) + Hex(body);
}

std::string Ihex(std::uint8_t type, std::uint16_t offset, const Bytes& data) {
    Bytes body{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(offset >> 8),
               static_cast<std::uint8_t>(offset), type};
    body.insert(body.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (std::uint8_t b : body) sum += b;
    // Two's complement of the low byte of the sum, so all bytes including the checksum add to 0
    // modulo 256; a low byte of 0 gives 0x100, which the cast turns into 0.
    body.push_back(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
    return ":" + Hex(body);
}

std::string BadChecksum(std::string line) {
    // The line must not be empty. A final '0' becomes '1' and any other final digit becomes '0',
    // so the checksum's low nibble always changes.
    line.back() = line.back() == '0' ? '1' : '0';
    return line;
}

std::string LowerHex(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        // Only 'A' to 'F' change, so the 'S' record marks and the digits keep their form.
        return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

std::string Join(std::initializer_list<std::string_view> lines, std::string_view end) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        // Every line, the last one too, gets the line end.
        text += end;
    }
    return text;
}

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string FirstDifference(const Bytes& want, const Bytes& got) {
    // Lengths are compared first, so the mismatch below never reads past the end of got.
    if (want.size() != got.size()) {
        return "sizes differ: expected " + std::to_string(want.size()) + ", came " +
               std::to_string(got.size());
    }
    auto [w, g] = std::mismatch(want.begin(), want.end(), got.begin());
    if (w == want.end()) return "none";
    char text[96];
    // The offset prints with at least five hex digits, so a difference at byte 0x21000 reads "at
    // 0x21000".
    std::snprintf(text, sizeof text, "at 0x%05zX: expected 0x%02X, came 0x%02X",
                  static_cast<std::size_t>(w - want.begin()), *w, *g);
    return text;
}

}  // namespace velstro::loadfile::test
