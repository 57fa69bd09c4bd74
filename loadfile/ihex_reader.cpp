// Intel HEX: ":", then hex pairs: data length, a 16-bit offset, the record
// type, the data, and a checksum that makes the low byte of the sum of all
// bytes zero.
#include <cstddef>
#include <cstdint>

#include "loadfile/causes.h"
#include "loadfile/hex_digits.h"
#include "loadfile/image_builder.h"
#include "loadfile/readers.h"
#include "loadfile/text_lines.h"

namespace velstro::loadfile {
namespace {

enum Type : std::uint8_t {
    kData = 0x00,
    kEndOfFile = 0x01,
    kSegmentAddress = 0x02,
    kStartSegment = 0x03,
    kLinearAddress = 0x04,
    kStartLinear = 0x05,
};

constexpr std::size_t kHead = 4;  // length, offset (2), type

// Framing only: mark, hex pairs, a length byte that matches them.
int Frame(std::string_view line, RecordBytes& bytes) {
    if (line.empty() || line[0] != ':') return -1;
    const int n = DecodeHex(line.substr(1), bytes);
    if (n < static_cast<int>(kHead) + 1 || bytes[0] != n - static_cast<int>(kHead) - 1) return -1;
    return n;
}

// The data length each type other than data must have.
bool LengthFits(std::uint8_t type, std::uint8_t length) {
    switch (type) {
        case kEndOfFile:
            return length == 0;
        case kSegmentAddress:
        case kLinearAddress:
            return length == 2;
        case kStartSegment:
        case kStartLinear:
            return length == 4;
        default:
            return true;
    }
}

}  // namespace

bool IsIhexRecord(std::string_view line) {
    RecordBytes bytes;
    return Frame(line, bytes) >= 0;
}

LoadResult ReadIhex(std::span<const std::uint8_t> contents) {
    ImageBuilder image;
    TextLines lines(contents);
    RecordBytes bytes;
    std::uint32_t base = 0;
    // After an extended segment address the offset wraps within its 64 KiB,
    // as the format defines; with a linear base (or none) it runs on.
    bool segmented = false;
    std::size_t endLine = 0;
    while (lines.Next()) {
        const std::string_view text = lines.text();
        if (IsBlankLine(text)) continue;
        if (endLine != 0) return Refused(Format::kIhex, lines.number(), cause::kAfterEnd);
        if (text[0] != ':') return Refused(Format::kIhex, lines.number(), cause::kNotRecord);
        const int n = Frame(text, bytes);
        if (n < 0) return Refused(Format::kIhex, lines.number(), cause::kMalformedLine);
        unsigned sum = 0;
        for (int i = 0; i < n; ++i) sum += bytes[i];
        if ((sum & 0xFF) != 0) return Refused(Format::kIhex, lines.number(), cause::kChecksumWrong);

        const std::uint8_t length = bytes[0];
        const std::uint32_t offset = std::uint32_t{bytes[1]} << 8 | bytes[2];
        const std::uint8_t type = bytes[3];
        const std::uint8_t* data = bytes.data() + kHead;
        if (type > kStartLinear)
            return Refused(Format::kIhex, lines.number(), cause::kUnknownRecord);
        if (!LengthFits(type, length)) {
            return Refused(Format::kIhex, lines.number(), cause::kMalformedLine);
        }
        switch (type) {
            case kData:
                for (std::uint32_t i = 0; i < length; ++i) {
                    const std::uint32_t at = segmented ? (offset + i) & 0xFFFF : offset + i;
                    if (const char* why = image.Place(std::uint64_t{base} + at, data[i])) {
                        return Refused(Format::kIhex, lines.number(), why);
                    }
                }
                break;
            case kEndOfFile:
                endLine = lines.number();
                break;
            case kSegmentAddress:
                base = (std::uint32_t{data[0]} << 8 | data[1]) << 4;
                segmented = true;
                break;
            case kLinearAddress:
                base = (std::uint32_t{data[0]} << 8 | data[1]) << 16;
                segmented = false;
                break;
            default:  // start addresses: the device starts from its own vector
                break;
        }
    }
    if (!image.any_byte()) {
        return Refused(Format::kIhex, endLine != 0 ? endLine : lines.number(), cause::kNoData);
    }
    if (endLine == 0) return Refused(Format::kIhex, lines.number(), cause::kNoEnd);
    LoadResult result;
    result.ok = true;
    result.format = Format::kIhex;
    result.ranges = image.Ranges();
    result.image = image.Take();
    return result;
}

}  // namespace velstro::loadfile
