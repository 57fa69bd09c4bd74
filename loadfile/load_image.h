#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Turns the contents of an image file into what the device is to receive: a
// raw binary as it stands, a Motorola S-record or an Intel HEX file as the
// whole flash image. No I/O, no shared state: may be called from any thread.
namespace velstro::loadfile {

inline constexpr std::size_t kFlashSize = 0x40000;  // 262,144 bytes
inline constexpr std::uint8_t kErased = 0xFF;

enum class Format { kAuto, kBinary, kSrec, kIhex };

// Addresses of the flash that a file gives bytes for: [start, start + length).
struct AddressRange {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    bool operator==(const AddressRange&) const = default;
};

struct LoadResult {
    bool ok = false;
    // kBinary: the file's bytes unchanged; the caller applies the image length
    // rule. kSrec and kIhex: exactly kFlashSize bytes, kErased wherever no
    // record gives a byte. Empty when !ok.
    std::vector<std::uint8_t> image;
    // kSrec and kIhex: the addresses the records give, in address order,
    // touching ones merged into one range; empty for kBinary.
    std::vector<AddressRange> ranges;
    // The format read, as given or as recognised; never kAuto.
    Format format = Format::kAuto;
    // When !ok: the line (from 1) where the fault was found, and what it is,
    // in the words of causes.h.
    std::size_t line = 0;
    std::string cause;
};

// The format the contents are written in. An S-record or Intel HEX file is
// recognised by its first line parsing as a record (its checksum aside). Any
// other text is read as the load file it begins as (Intel HEX when its first
// line that is not blank begins with ':', else S-record), so that it is
// refused at its first line that is no record: no device image is text, as
// its vector table holds zero bytes. Anything else is a raw binary. A UTF-8
// byte-order mark before the first line and a DOS end-of-file mark after the
// last are no part of the text.
Format DetectFormat(std::span<const std::uint8_t> contents);

// Reads the contents in the given format (kAuto: as recognised). A raw
// binary is taken byte for byte, whatever it begins or ends with.
LoadResult LoadImage(std::span<const std::uint8_t> contents, Format format);

// "bin", "srec" or "ihex"; nothing for any other name.
std::optional<Format> ParseFormatName(std::string_view name);
// The name ParseFormatName takes for a format; "auto" for kAuto.
std::string_view FormatName(Format format);

// The line that tells a person why a file was refused:
// "<file>: line <n>: <cause>". Only for a result that is not ok.
std::string ErrorLine(std::string_view file, const LoadResult& result);

}  // namespace velstro::loadfile
