// Load files read into the flash image: good files of every shape, and each
// refusal with its line and cause.
#include "loadfile/load_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "loadfile/causes.h"
#include "tests/loadfile/record_text.h"

namespace velstro::loadfile {
namespace {

using test::BadChecksum;
using test::Bytes;
using test::FirstDifference;
using test::Ihex;
using test::Join;
using test::LowerHex;
using test::Srec;
using test::ToBytes;

// Bytes a record gives at an address; the rest of the image stays erased.
struct Chunk {
    // This is an offset into the image. ImageOf copies there unchecked, so the address plus the
    // byte count must stay within kFlashSize.
    std::uint32_t address;
    Bytes bytes;
};

// Starts from kFlashSize erased bytes and copies each chunk at its address, with a later chunk
// overwriting an earlier one where they share bytes.
Bytes ImageOf(const std::vector<Chunk>& chunks) {
    Bytes image(kFlashSize, kErased);
    for (const Chunk& chunk : chunks) {
        std::copy(chunk.bytes.begin(), chunk.bytes.end(), image.begin() + chunk.address);
    }
    return image;
}

// The addresses the chunks give, in order, touching and overlapping ones
// merged: what a reader must tell of the file.
std::vector<AddressRange> RangesOf(std::vector<Chunk> chunks) {
    // Sorted by address because cases list chunks in the order the file gives them. The vector is
    // a copy, so the caller's order is kept.
    std::sort(chunks.begin(), chunks.end(),
              [](const Chunk& a, const Chunk& b) { return a.address < b.address; });
    std::vector<AddressRange> ranges;
    for (const Chunk& chunk : chunks) {
        if (chunk.bytes.empty()) continue;
        const auto end = static_cast<std::uint32_t>(chunk.address + chunk.bytes.size());
        // Touching counts as joining: a range ending at 0x11 and a chunk at 0x11 merge into one.
        // In IhexSegmentOffsetWraps the chunks sort to 0x10000 (+2) and 0x1FFFE (+2), which stay
        // two ranges.
        if (!ranges.empty() && ranges.back().start + ranges.back().length >= chunk.address) {
            // The max keeps the old end when the chunk lies wholly inside the range already built.
            ranges.back().length =
                std::max(ranges.back().start + ranges.back().length, end) - ranges.back().start;
        } else {
            ranges.push_back({chunk.address, end - chunk.address});
        }
    }
    return ranges;
}

// Writes half-open ranges in decimal, such as "[16, +5) ", for the failure message.
std::string RangesText(const std::vector<AddressRange>& ranges) {
    std::string text;
    for (const AddressRange& r : ranges) {
        text += "[" + std::to_string(r.start) + ", +" + std::to_string(r.length) + ") ";
    }
    return text;
}

// Gives count bytes counting up from first and wrapping past 0xFF; Run(0x10, 16) gives 0x10
// through 0x1F.
Bytes Run(std::uint8_t first, std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// An S0 header holding the text app, the S9 end record that many cases share, and the Intel HEX
// end record (type 01) with no data.
const std::string kHeader = Srec(0, 0, {'a', 'p', 'p'});
const std::string kEnd9 = Srec(9, 0x0100);
const std::string kIhexEnd = Ihex(0x01, 0);

// ---------------------------------------------------------------- good files

struct GoodCase {
    std::string name;
    std::string text;
    std::vector<Chunk> expected;
    // The format LoadImage is told; kAuto leaves the choice to the contents.
    Format format = Format::kAuto;
    // Defaults to kSrec, so only the Intel HEX cases set it.
    Format read = Format::kSrec;  // the format the result names
};

// gtest prints a parameter through PrintTo, and the name keeps the log short where the text and
// chunks would not.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

class GoodFile : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodFile, GivesTheWholeImage) {
    const GoodCase& c = GetParam();
    const LoadResult result = LoadImage(ToBytes(c.text), c.format);
    // ASSERT because a refused file has no image to compare, and the message shows where it was
    // refused.
    ASSERT_TRUE(result.ok) << "refused: line " << result.line << ": " << result.cause;
    EXPECT_EQ(result.format, c.read);
    const Bytes want = ImageOf(c.expected);
    // Compared with == and reported by first difference rather than with EXPECT_EQ, which would
    // print both whole flash images.
    EXPECT_TRUE(result.image == want) << "first difference " << FirstDifference(want, result.image);
    const std::vector<AddressRange> ranges = RangesOf(c.expected);
    // Ranges are checked as well, since they tell which bytes the file gave, including bytes given
    // as the erased value, as in SrecErasedValueGiven.
    EXPECT_EQ(result.ranges, ranges)
        << "expected ranges " << RangesText(ranges) << "\ngot " << RangesText(result.ranges);
}

// In SrecCountsThatFit the S5 after two data records says 2, and the 24-bit S6 after the third
// says 3, so a count covers every data record before it. A byte given twice with the same value is
// accepted, as in SrecSameByteTwice and IhexSameByteTwice. A count record may also end the file,
// as in SrecEndingWithItsCount.
std::vector<GoodCase> GoodCases() {
    // With 16 bytes, pattern placed at 0x3FFF0 ends on 0x3FFFF, which is the flash's last address,
    // going by the refusal of a byte at 0x40000 below.
    const Bytes pattern = Run(0x10, 16);
    // In the Intel HEX cases a type 02 record sets a segment base of its value times 16, so 0x1000
    // gives 0x10000 and offset 0x0100 lands at 0x10100. A type 04 record sets the upper 16 bits,
    // so 0x0003 with offset 0xFFF0 gives 0x3FFF0. Each base holds for the records after it, which
    // is how IhexUnordered puts 8 at 0x30010 and then 7 at 0x00010. In IhexSegmentOffsetWraps
    // bytes 1 and 2 go to 0x1FFFE and 0x1FFFF, and the offset then wraps, putting 3 and 4 at
    // 0x10000.
    return {
        {.name = "SrecWithGap",
         .text = Join({kHeader, Srec(1, 0x0000, {1, 2, 3}), Srec(1, 0x1000, {0xAA, 0xBB}), kEnd9}),
         .expected = {{0x0000, {1, 2, 3}}, {0x1000, {0xAA, 0xBB}}}},
        {.name = "SrecUnordered",
         .text = Join({Srec(1, 0x2000, {7}), Srec(1, 0x0010, {5}), Srec(1, 0x1000, {6}), kEnd9}),
         .expected = {{0x0010, {5}}, {0x1000, {6}}, {0x2000, {7}}}},
        {.name = "Srec24BitAddresses",
         .text = Join({Srec(2, 0x012345, pattern), Srec(8, 0x000100)}),
         .expected = {{0x012345, pattern}}},
        {.name = "Srec32BitAddressesUpToTheLastByte",
         .text = Join({Srec(3, 0x0003FFF0, pattern), Srec(3, 0x00000000, {0}), Srec(7, 0x100)}),
         .expected = {{0x3FFF0, pattern}, {0, {0}}}},
        {.name = "SrecMixedAddressWidths",
         .text = Join({Srec(1, 0x0004, {1}), Srec(2, 0x020000, {2}), Srec(3, 0x30000, {3}), kEnd9}),
         .expected = {{0x0004, {1}}, {0x20000, {2}}, {0x30000, {3}}}},
        {.name = "SrecCrLf",
         .text = Join({kHeader, Srec(1, 0x0200, pattern), kEnd9}, "\r\n"),
         .expected = {{0x0200, pattern}}},
        {.name = "SrecLowerCase",
         .text = LowerHex(Join({kHeader, Srec(1, 0x00AB, {0xCD, 0xEF}), kEnd9})),
         .expected = {{0x00AB, {0xCD, 0xEF}}}},
        {.name = "SrecCountsThatFit",
         .text = Join(
             {Srec(1, 0, {1}), Srec(1, 1, {2}), Srec(5, 2), Srec(2, 2, {3}), Srec(6, 3), kEnd9}),
         .expected = {{0, {1, 2, 3}}}},
        {.name = "SrecSameByteTwice",
         .text = Join({Srec(1, 0x10, {1, 2, 3, 4}), Srec(1, 0x12, {3, 4, 5}), kEnd9}),
         .expected = {{0x10, {1, 2, 3, 4, 5}}}},
        {.name = "SrecErasedValueGiven",
         .text = Join({Srec(1, 0x10, {0xFF, 0x00}), kEnd9}),
         .expected = {{0x10, {0xFF, 0x00}}}},
        {.name = "SrecBlankLinesAndNoLastLineEnd",
         .text = "\n" + Srec(1, 0x40, {9}) + "\n\r\n" + kEnd9,
         .expected = {{0x40, {9}}}},
        {.name = "SrecCrAtTheVeryEnd",
         .text = Srec(1, 0x40, {9}) + "\r\n" + kEnd9 + "\r",
         .expected = {{0x40, {9}}}},
        // srec_cat writes no start record unless asked: its count ends the file.
        {.name = "SrecEndingWithItsCount",
         .text = Join({kHeader, Srec(1, 0x40, {9}), Srec(1, 0x41, {8}), Srec(5, 2)}),
         .expected = {{0x40, {9, 8}}}},
        {.name = "SrecEndingWithA24BitCount",
         .text = Join({Srec(3, 0x40, {9}), Srec(6, 1)}),
         .expected = {{0x40, {9}}}},
        {.name = "SrecWithByteOrderMark",
         .text = "\xEF\xBB\xBF" + Join({kHeader, Srec(1, 0x40, {9}), kEnd9}, "\r\n"),
         .expected = {{0x40, {9}}}},
        {.name = "SrecWithDosEndOfFile",
         .text = Join({Srec(1, 0x40, {9}), kEnd9}, "\r\n") + "\x1A",
         .expected = {{0x40, {9}}}},
        {.name = "SrecWithDosEndOfFileOnTheEndLine",
         .text = Join({Srec(1, 0x40, {9})}) + kEnd9 + "\x1A\x1A\r\n",
         .expected = {{0x40, {9}}}},
        {.name = "SrecWithBlankLinesAfterTheEnd",
         .text = Join({Srec(1, 0x40, {9}), kEnd9, "", "  ", "\t", ""}, "\r\n"),
         .expected = {{0x40, {9}}}},
        {.name = "SrecGivenAsSrec",
         .text = Join({Srec(1, 0x40, {9}), kEnd9}),
         .expected = {{0x40, {9}}},
         .format = Format::kSrec},

        {.name = "IhexWithGap",
         .text = Join({Ihex(0, 0x0000, {1, 2}), Ihex(0, 0x8000, {3}), kIhexEnd}),
         .expected = {{0x0000, {1, 2}}, {0x8000, {3}}},
         .read = Format::kIhex},
        {.name = "IhexUnordered",
         .text = Join({Ihex(4, 0, {0, 3}), Ihex(0, 0x10, {8}), Ihex(4, 0, {0, 0}),
                       Ihex(0, 0x10, {7}), kIhexEnd}),
         .expected = {{0x00010, {7}}, {0x30010, {8}}},
         .read = Format::kIhex},
        {.name = "IhexExtendedSegmentAddress",
         .text = Join({Ihex(2, 0, {0x10, 0x00}), Ihex(0, 0x0100, pattern), kIhexEnd}),
         .expected = {{0x10100, pattern}},
         .read = Format::kIhex},
        {.name = "IhexExtendedLinearAddressUpToTheLastByte",
         .text = Join({Ihex(4, 0, {0x00, 0x03}), Ihex(0, 0xFFF0, pattern), kIhexEnd}),
         .expected = {{0x3FFF0, pattern}},
         .read = Format::kIhex},
        // A segment's offset wraps within its 64 KiB; a linear one runs on.
        {.name = "IhexSegmentOffsetWraps",
         .text = Join({Ihex(2, 0, {0x10, 0x00}), Ihex(0, 0xFFFE, {1, 2, 3, 4}), kIhexEnd}),
         .expected = {{0x1FFFE, {1, 2}}, {0x10000, {3, 4}}},
         .read = Format::kIhex},
        {.name = "IhexLinearOffsetRunsOn",
         .text = Join({Ihex(0, 0xFFFE, {1, 2, 3, 4}), kIhexEnd}),
         .expected = {{0xFFFE, {1, 2, 3, 4}}},
         .read = Format::kIhex},
        {.name = "IhexStartRecordsIgnored",
         .text = Join(
             {Ihex(3, 0, {0, 0, 1, 0}), Ihex(0, 0x20, {5}), Ihex(5, 0, {0, 0, 1, 0}), kIhexEnd}),
         .expected = {{0x20, {5}}},
         .read = Format::kIhex},
        {.name = "IhexCrLfLowerCase",
         .text = LowerHex(Join({Ihex(0, 0xABC0, {0xDE, 0xAD}), kIhexEnd}, "\r\n")),
         .expected = {{0xABC0, {0xDE, 0xAD}}},
         .read = Format::kIhex},
        {.name = "IhexWithByteOrderMarkAndDosEndOfFile",
         .text = "\xEF\xBB\xBF" + Join({Ihex(0, 0x10, {1}), kIhexEnd}, "\r\n") + "\x1A",
         .expected = {{0x10, {1}}},
         .read = Format::kIhex},
        {.name = "IhexSameByteTwice",
         .text = Join({Ihex(0, 0x10, {1, 2}), Ihex(0, 0x11, {2, 3}), kIhexEnd}),
         .expected = {{0x10, {1, 2, 3}}},
         .read = Format::kIhex},
    };
}

// The case name becomes the test's name, so each must be a plain identifier and unique in the
// list.
INSTANTIATE_TEST_SUITE_P(Formats, GoodFile, ::testing::ValuesIn(GoodCases()),
                         [](const auto& c) { return c.param.name; });

// ----------------------------------------------------------------- refusals

struct BadCase {
    std::string name;
    std::string text;
    // The 1-based line the refusal names; blank lines count toward it.
    std::size_t line;
    const char* cause;
    // kAuto unless a case forces a format, as the two cases given as SREC do.
    Format format = Format::kAuto;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFile, IsRefusedWithLineAndCause) {
    const BadCase& c = GetParam();
    const LoadResult result = LoadImage(ToBytes(c.text), c.format);
    EXPECT_FALSE(result.ok) << "accepted";
    // A refusal hands back no image at all, not even the bytes read before the bad line.
    EXPECT_TRUE(result.image.empty()) << "refused with " << result.image.size() << " bytes";
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.cause, c.cause);
}

// Damaged lines are built by editing good ones, so only the named fault differs from a valid
// record.
std::vector<BadCase> BadCases() {
    const std::string data = Srec(1, 0x0000, {1, 2, 3});
    const std::string hexData = Ihex(0, 0x0000, {1, 2, 3});
    std::string longCount = Srec(1, 0x10, {1, 2});
    longCount[3] = '7';  // count says one byte more than the line holds
    std::string badDigit = Srec(1, 0x10, {1, 2});
    // Index 8 is the first data digit, after the S1 mark, two count digits and four address
    // digits.
    badDigit[8] = 'G';
    std::string hexShort = Ihex(0, 0x10, {1, 2});
    // The line then holds one byte fewer than its count says, so it is refused as malformed rather
    // than as a wrong checksum.
    hexShort.erase(hexShort.size() - 2);  // checksum missing
    return {
        {.name = "SrecChecksumWrong",
         .text = Join({kHeader, BadChecksum(data), kEnd9}),
         .line = 2,
         .cause = cause::kChecksumWrong},
        {.name = "SrecCountByteTooLarge",
         .text = Join({data, longCount, kEnd9}),
         .line = 2,
         .cause = cause::kMalformedLine},
        {.name = "SrecOddDigits",
         .text = Join({data, data + "0", kEnd9}),
         .line = 2,
         .cause = cause::kMalformedLine},
        {.name = "SrecNoHexDigit",
         .text = Join({data, badDigit, kEnd9}),
         .line = 2,
         .cause = cause::kMalformedLine},
        {.name = "SrecTrailingBlank",
         .text = Join({data + " ", kEnd9}),
         .line = 1,
         .cause = cause::kMalformedLine},
        {.name = "SrecNoMark",
         .text = Join({data, data.substr(1), kEnd9}),
         .line = 2,
         .cause = cause::kNotRecord},
        {.name = "SrecAddressCutShort",
         .text = Join({data, "S1020000FD", kEnd9}),
         .line = 2,
         .cause = cause::kMalformedLine},
        {.name = "SrecEndRecordWithData",
         .text = Join({data, "S9040000AA51"}),
         .line = 2,
         .cause = cause::kMalformedLine},
        {.name = "SrecUnknownType",
         .text = Join({data, Srec(4, 0, {1}), kEnd9}),
         .line = 2,
         .cause = cause::kUnknownRecord},
        {.name = "SrecDataRunsPastTheFlash",
         .text = Join({data, Srec(2, 0x03FFFF, {1, 2}), kEnd9}),
         .line = 2,
         .cause = cause::kBeyondFlash},
        {.name = "SrecDataAtTheFlashEnd",
         .text = Join({data, Srec(3, 0x40000, {1}), kEnd9}),
         .line = 2,
         .cause = cause::kBeyondFlash},
        {.name = "SrecAddressWrapsAround32Bits",
         .text = Join({data, Srec(3, 0xFFFFFFFF, {1, 2}), kEnd9}),
         .line = 2,
         .cause = cause::kBeyondFlash},
        {.name = "SrecConflictingBytes",
         .text = Join({kHeader, data, Srec(1, 0x0002, {3, 4}), Srec(3, 0x1, {9}), kEnd9}),
         .line = 4,
         .cause = cause::kConflict},
        {.name = "SrecCountWrong",
         .text = Join({data, data, Srec(5, 3), kEnd9}),
         .line = 3,
         .cause = cause::kCountWrong},
        {.name = "SrecRecordAfterEnd",
         .text = Join({data, kEnd9, "", data}),
         .line = 4,
         .cause = cause::kAfterEnd},
        {.name = "SrecNoEndRecord",
         .text = Join({kHeader, data, ""}),
         .line = 3,
         .cause = cause::kNoEnd},
        {.name = "SrecDataAfterItsLastCount",
         .text = Join({data, Srec(5, 1), data}),
         .line = 3,
         .cause = cause::kNoEnd},
        {.name = "SrecRecordAfterDosEndOfFile",
         .text = Join({data, kEnd9, "\x1A", data}),
         .line = 3,
         .cause = cause::kAfterEnd},
        {.name = "SrecOnlyHeaderAndEnd",
         .text = Join({kHeader, kEnd9}),
         .line = 2,
         .cause = cause::kNoData},
        {.name = "SrecDataRecordsWithoutBytes",
         .text = Join({Srec(1, 0x10), Srec(5, 1), Srec(9, 0), "", ""}),
         .line = 3,
         .cause = cause::kNoData},
        {.name = "EmptyFileGivenAsSrec",
         .text = "",
         .line = 1,
         .cause = cause::kNoData,
         .format = Format::kSrec},
        {.name = "BinaryGivenAsSrec",
         .text = std::string("\x00\x01\x02", 3),
         .line = 1,
         .cause = cause::kNotRecord,
         .format = Format::kSrec},

        {.name = "IhexChecksumWrong",
         .text = Join({hexData, BadChecksum(hexData), kIhexEnd}),
         .line = 2,
         .cause = cause::kChecksumWrong},
        {.name = "IhexChecksumMissing",
         .text = Join({hexData, hexShort, kIhexEnd}),
         .line = 2,
         .cause = cause::kMalformedLine},
        {.name = "IhexNoMark",
         .text = Join({hexData, hexData.substr(1), kIhexEnd}),
         .line = 2,
         .cause = cause::kNotRecord},
        {.name = "IhexEndWithData",
         .text = Join({hexData, Ihex(1, 0, {0})}),
         .line = 2,
         .cause = cause::kMalformedLine},
        {.name = "IhexLinearAddressCutShort",
         .text = Join({hexData, Ihex(4, 0, {3}), kIhexEnd}),
         .line = 2,
         .cause = cause::kMalformedLine},
        {.name = "IhexUnknownType",
         .text = Join({hexData, Ihex(6, 0, {}), kIhexEnd}),
         .line = 2,
         .cause = cause::kUnknownRecord},
        {.name = "IhexLinearBaseBeyondFlash",
         .text = Join({hexData, Ihex(4, 0, {0, 4}), Ihex(0, 0, {1}), kIhexEnd}),
         .line = 3,
         .cause = cause::kBeyondFlash},
        {.name = "IhexSegmentRunsPastTheFlash",
         .text = Join({Ihex(2, 0, {0x3F, 0xFF}), Ihex(0, 0x0F, {1, 2}), kIhexEnd}),
         .line = 2,
         .cause = cause::kBeyondFlash},
        {.name = "IhexConflictingBytes",
         .text = Join({hexData, Ihex(0, 0x0001, {2}), Ihex(0, 0x0002, {4}), kIhexEnd}),
         .line = 3,
         .cause = cause::kConflict},
        {.name = "IhexRecordAfterEnd",
         .text = Join({hexData, kIhexEnd, hexData}),
         .line = 3,
         .cause = cause::kAfterEnd},
        {.name = "IhexNoEndRecord",
         .text = Join({hexData, hexData}, "\r\n"),
         .line = 2,
         .cause = cause::kNoEnd},
        {.name = "IhexNoDataRecord",
         .text = Join({Ihex(4, 0, {0, 1}), kIhexEnd}),
         .line = 2,
         .cause = cause::kNoData},
        // A damaged first line still reads as the load file it plainly is.
        {.name = "TextWithDamagedFirstSrecLine",
         .text = Join({data + "0", kEnd9}),
         .line = 1,
         .cause = cause::kMalformedLine},
        {.name = "TextWithDamagedFirstIhexLine",
         .text = Join({":10" + hexData, kIhexEnd}),
         .line = 1,
         .cause = cause::kMalformedLine},
        {.name = "TextWithWrongFirstChecksum",
         .text = Join({BadChecksum(data), kEnd9}),
         .line = 1,
         .cause = cause::kChecksumWrong},

        // Text that is no load file is never a raw image: it is refused at
        // its first line that is no record, whatever the file is called.
        {.name = "TextWithACommentFirst",
         .text = Join({"; built by make", data, kEnd9}),
         .line = 1,
         .cause = cause::kNotRecord},
        {.name = "TextWithABlankBeforeTheFirstRecord",
         .text = Join({" " + data, kEnd9}),
         .line = 1,
         .cause = cause::kNotRecord},
        {.name = "TextWithLowerCaseRecordMarks",
         .text = Join({"s" + data.substr(1), "s" + kEnd9.substr(1)}),
         .line = 1,
         .cause = cause::kNotRecord},
        {.name = "TextOfIhexWithoutItsColon",
         .text = Join({hexData.substr(1), kIhexEnd.substr(1)}),
         .line = 1,
         .cause = cause::kNotRecord},
        {.name = "TextWithByteOrderMarkAndComment",
         .text = "\xEF\xBB\xBF" + Join({"; built by make", data, kEnd9}),
         .line = 1,
         .cause = cause::kNotRecord},
        {.name = "TextAfterBlankLines",
         .text = Join({"", "  ", "README for the board"}, "\r\n"),
         .line = 3,
         .cause = cause::kNotRecord},
        {.name = "TextInUtf8",
         .text = "Ger\xC3\xA4t: Firmware 1.2\n",
         .line = 1,
         .cause = cause::kNotRecord},
        {.name = "TextInALegacyCodePage",
         .text = "Ger\xE4t: Firmware 1.2\r\n\x1A",
         .line = 1,
         .cause = cause::kNotRecord},
        {.name = "IhexLinesAfterACommentFirst",
         .text = Join({"", "# board 2", hexData, kIhexEnd}),
         .line = 2,
         .cause = cause::kNotRecord},
        {.name = "ByteOrderMarkAlone", .text = "\xEF\xBB\xBF", .line = 1, .cause = cause::kNoData},
    };
}

// Named after each case, as the good files are.
INSTANTIATE_TEST_SUITE_P(Formats, BadFile, ::testing::ValuesIn(BadCases()),
                         [](const auto& c) { return c.param.name; });

// ------------------------------------------------------ recognition by content

struct DetectCase {
    std::string name;
    std::string contents;
    // The format DetectFormat must give for these contents.
    Format format;
};

void PrintTo(const DetectCase& c, std::ostream* os) {
    *os << c.name;
}

class Detect : public ::testing::TestWithParam<DetectCase> {};

// Compared through FormatName so that a mismatch prints the names.
TEST_P(Detect, RecognisesTheFormat) {
    const DetectCase& c = GetParam();
    EXPECT_EQ(FormatName(DetectFormat(ToBytes(c.contents))), FormatName(c.format));
}

// As these cases show, empty contents, and bytes such as NUL, make a binary even when they begin
// with S0 or a colon. Text, after any byte-order mark and blank lines, is Intel HEX when it begins
// with a colon and SREC otherwise, to be refused by that reader if it is no load file.
std::vector<DetectCase> DetectCases() {
    using namespace std::string_literals;
    return {
        {"SrecHeader", Join({kHeader, Srec(1, 0, {1}), kEnd9}), Format::kSrec},
        {"SrecDataFirst", Srec(3, 0x100, {1}) + "\r\n", Format::kSrec},
        {"Ihex", Join({Ihex(0, 0, {1}), kIhexEnd}), Format::kIhex},
        {"VectorTable", "\x00\x00\x01\x00\x00\x00\x01\x00"s, Format::kBinary},
        {"Empty", "", Format::kBinary},
        // Binaries that start as records do, but are not records.
        {"BinaryStartingS0", "S0\x03\x00\x00\xFC\nS1"s, Format::kBinary},
        {"BinaryStartingS0Digits", "S00300\x00\x01\x02"s, Format::kBinary},
        {"BinaryStartingColon", ":10\x00\x00\x00"s, Format::kBinary},
        // Text is read as the load file it begins as, to be refused there.
        {"TextNotStartingAsRecord", "Hello\n", Format::kSrec},
        {"TextStartingAsIhex", "\n:10 is no record\n", Format::kIhex},
        {"SrecMarkAlone", "S", Format::kSrec},
        {"SrecAfterByteOrderMark", "\xEF\xBB\xBF" + Srec(1, 0, {1}), Format::kSrec},
        {"IhexAfterByteOrderMark", "\xEF\xBB\xBF" + Ihex(0, 0, {1}), Format::kIhex},
        {"BinaryAfterByteOrderMark", "\xEF\xBB\xBF\x00\x00\x01\x00"s, Format::kBinary},
        {"BinaryEndingInDosEndOfFile", "\x00\x00\x01\x00\x1A"s, Format::kBinary},
    };
}

INSTANTIATE_TEST_SUITE_P(Contents, Detect, ::testing::ValuesIn(DetectCases()),
                         [](const auto& c) { return c.param.name; });

// --------------------------------------------------------------- raw binaries

// Given as a raw binary, even text and a byte-order mark go as they are.
TEST(Binary, GivenAsBinaryTextPassesUnchanged) {
    // kBinary keeps the byte-order mark, the text and the trailing 0x1A that the record readers
    // skip.
    const Bytes contents = ToBytes("\xEF\xBB\xBF; not a record\r\n\x1A");
    const LoadResult result = LoadImage(contents, Format::kBinary);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.image == contents) << FirstDifference(contents, result.image);
}

TEST(Binary, BytesPassUnchangedWhateverTheirLength) {
    // Sizes run from empty to past the flash size: a raw image is neither padded to kFlashSize nor
    // cut to it.
    for (std::size_t size : {std::size_t{0}, std::size_t{5}, kFlashSize, kFlashSize + 7}) {
        Bytes contents(size);
        // Byte 0 is zero, so kAuto detects a binary, as it also does for empty contents.
        for (std::size_t i = 0; i < size; ++i) contents[i] = static_cast<std::uint8_t>(i * 7);
        const LoadResult result = LoadImage(contents, Format::kAuto);
        EXPECT_TRUE(result.ok) << "size " << size;
        EXPECT_EQ(result.format, Format::kBinary) << "size " << size;
        EXPECT_TRUE(result.image == contents)
            << "size " << size << ": first difference " << FirstDifference(contents, result.image);
    }
}

TEST(Binary, GivenFormatOverridesRecognition) {
    // This is valid SREC text, but the given format wins and the text comes back as raw bytes.
    const std::string text = Join({Srec(1, 0, {1}), kEnd9});
    const LoadResult result = LoadImage(ToBytes(text), Format::kBinary);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.format, Format::kBinary);
    EXPECT_EQ(std::string(result.image.begin(), result.image.end()), text);
}

// -------------------------------------------------------------------- names

TEST(FormatNames, ParseTheThreeNamesOnly) {
    EXPECT_EQ(ParseFormatName("bin"), Format::kBinary);
    EXPECT_EQ(ParseFormatName("srec"), Format::kSrec);
    EXPECT_EQ(ParseFormatName("ihex"), Format::kIhex);
    // Only exact lower-case names are accepted: no auto, no upper case, no aliases and no trailing
    // blank.
    for (const char* other : {"", "auto", "BIN", "hex", "s19", "binary "}) {
        EXPECT_FALSE(ParseFormatName(other).has_value()) << '"' << other << '"';
    }
    // FormatName gives names that ParseFormatName takes back, for each of the three formats.
    for (Format f : {Format::kBinary, Format::kSrec, Format::kIhex}) {
        EXPECT_EQ(ParseFormatName(FormatName(f)), f) << FormatName(f);
    }
}

TEST(ErrorLine, NamesFileLineAndCause) {
    const LoadResult result =
        LoadImage(ToBytes(Join({kHeader, BadChecksum(Srec(1, 0, {1})), kEnd9})), Format::kAuto);
    EXPECT_EQ(ErrorLine("/tmp/app v2.mot", result), "/tmp/app v2.mot: line 2: checksum wrong");
}

}  // namespace
}  // namespace velstro::loadfile
