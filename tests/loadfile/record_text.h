#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Writes load file lines with correct checksums, so that a test states only
// what it means: type, address, data.
namespace velstro::loadfile::test {

using Bytes = std::vector<std::uint8_t>;

// One S-record line; the address takes the width of its type (S0/1/5/9: 2
// bytes, S2/6/8: 3, S3/7: 4).
std::string Srec(int type, std::uint32_t address, const Bytes& data = {});
// One Intel HEX line.
std::string Ihex(std::uint8_t type, std::uint16_t offset, const Bytes& data = {});

// The line with its last hex digit changed, so its checksum no longer fits.
std::string BadChecksum(std::string line);

// The hex digits in lower case; the record marks stay as they are.
std::string LowerHex(std::string text);

// The lines, each ended by the given line end.
std::string Join(std::initializer_list<std::string_view> lines, std::string_view end = "\n");

Bytes ToBytes(std::string_view text);

// Where two images first differ, for a failure a person can read.
std::string FirstDifference(const Bytes& want, const Bytes& got);

}  // namespace velstro::loadfile::test
