#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velstro::loadfile {

// The bytes of one record: a count byte and at most 255 more in an S-record,
// five and at most 255 data bytes in an Intel HEX line.
using RecordBytes = std::array<std::uint8_t, 260>;

// Decodes pairs of hex digits, upper or lower case. Returns the number of
// bytes, or -1 when a character is no hex digit, the digits are odd in number
// or more than fit.
int DecodeHex(std::string_view digits, RecordBytes& bytes);

bool IsHexDigit(char c);

}  // namespace velstro::loadfile
