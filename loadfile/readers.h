#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "loadfile/load_image.h"

namespace velstro::loadfile {

// Whether a line is framed as one record of the format: its mark, hex digits
// and a length byte that matches them. The checksum and the record type's
// meaning are not asked.
bool IsSrecRecord(std::string_view line);
bool IsIhexRecord(std::string_view line);

// Read a whole file of the format into the flash image.
LoadResult ReadSrec(std::span<const std::uint8_t> contents);
LoadResult ReadIhex(std::span<const std::uint8_t> contents);

// A refusal found on the given line.
LoadResult Refused(Format format, std::size_t line, const char* why);

}  // namespace velstro::loadfile
