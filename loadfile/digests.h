#pragma once

#include <cstdint>
#include <span>
#include <string>

// Fingerprints of the bytes a device receives, as a station records them and
// a build pipeline compares them with its own tools' (sha256sum, zlib's
// crc32). No I/O, no shared state: may be called from any thread.
namespace velstro::loadfile {

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

// The CRC-32 of zlib, Ethernet and PNG (reflected polynomial 0xEDB88320,
// starting from and ending with all bits inverted).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace velstro::loadfile
