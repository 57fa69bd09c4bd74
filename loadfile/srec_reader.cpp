// Motorola S-record: "S", a type digit, then hex pairs: a count of the bytes
// that follow, the address (2, 3 or 4 bytes by type), data, and a checksum
// that is the ones' complement of the low byte of the sum of all the others.
#include <cstddef>
#include <cstdint>

#include "loadfile/causes.h"
#include "loadfile/hex_digits.h"
#include "loadfile/image_builder.h"
#include "loadfile/readers.h"
#include "loadfile/text_lines.h"

namespace velstro::loadfile {
namespace {

struct Record {
    int type = 0;
    std::uint32_t address = 0;
    std::size_t dataOffset = 0;  // into the bytes, after count and address
    std::size_t dataSize = 0;
};

// Address bytes by record type; 0 for a type that does not exist (S4).
constexpr int kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

// Framing only: mark, type digit, hex pairs, a count that matches them.
int Frame(std::string_view line, RecordBytes& bytes) {
    if (line.size() < 2 || line[0] != 'S' || line[1] < '0' || line[1] > '9') return -1;
    const int n = DecodeHex(line.substr(2), bytes);
    if (n < 1 || bytes[0] != n - 1) return -1;
    return n;
}

// Returns the cause of refusal, or nullptr with the record filled in.
const char* Parse(std::string_view line, RecordBytes& bytes, Record& record) {
    const int n = Frame(line, bytes);
    if (n < 0) return cause::kMalformedLine;
    unsigned sum = 0;
    for (int i = 0; i < n; ++i) sum += bytes[i];
    if ((sum & 0xFF) != 0xFF) return cause::kChecksumWrong;

    record.type = line[1] - '0';
    const int addressBytes = kAddressBytes[record.type];
    if (addressBytes == 0) return cause::kUnknownRecord;
    // Count byte, address, checksum: what every record holds.
    if (n < addressBytes + 2) return cause::kMalformedLine;
    record.address = 0;
    for (int i = 1; i <= addressBytes; ++i) record.address = record.address << 8 | bytes[i];
    record.dataOffset = 1 + static_cast<std::size_t>(addressBytes);
    record.dataSize = static_cast<std::size_t>(n - addressBytes - 2);
    // Counts and start records carry nothing but their address field.
    if (record.type >= 5 && record.dataSize != 0) return cause::kMalformedLine;
    return nullptr;
}

}  // namespace

bool IsSrecRecord(std::string_view line) {
    RecordBytes bytes;
    return Frame(line, bytes) >= 0;
}

LoadResult ReadSrec(std::span<const std::uint8_t> contents) {
    ImageBuilder image;
    TextLines lines(contents);
    RecordBytes bytes;
    std::uint32_t dataRecords = 0;
    std::size_t endLine = 0;
    // A correct count as the last record also ends a file: srec_cat writes no
    // start record unless asked for one, and its count proves the file whole.
    bool endsWithCount = false;
    while (lines.Next()) {
        const std::string_view text = lines.text();
        if (IsBlankLine(text)) continue;
        if (endLine != 0) return Refused(Format::kSrec, lines.number(), cause::kAfterEnd);
        if (text[0] != 'S') return Refused(Format::kSrec, lines.number(), cause::kNotRecord);
        Record record;
        if (const char* why = Parse(text, bytes, record)) {
            return Refused(Format::kSrec, lines.number(), why);
        }
        endsWithCount = record.type == 5 || record.type == 6;
        switch (record.type) {
            case 1:
            case 2:
            case 3:
                ++dataRecords;
                for (std::size_t i = 0; i < record.dataSize; ++i) {
                    const char* why = image.Place(std::uint64_t{record.address} + i,
                                                  bytes[record.dataOffset + i]);
                    if (why) return Refused(Format::kSrec, lines.number(), why);
                }
                break;
            case 5:
            case 6:
                // The number of data records so far; a mismatch means records
                // were lost or doubled on the way.
                if (record.address != dataRecords) {
                    return Refused(Format::kSrec, lines.number(), cause::kCountWrong);
                }
                break;
            case 7:
            case 8:
            case 9:
                endLine = lines.number();
                break;
            default:  // S0: a header, for people
                break;
        }
    }
    if (!image.any_byte()) {
        return Refused(Format::kSrec, endLine != 0 ? endLine : lines.number(), cause::kNoData);
    }
    if (endLine == 0 && !endsWithCount) {
        return Refused(Format::kSrec, lines.number(), cause::kNoEnd);
    }
    LoadResult result;
    result.ok = true;
    result.format = Format::kSrec;
    result.ranges = image.Ranges();
    result.image = image.Take();
    return result;
}

}  // namespace velstro::loadfile
