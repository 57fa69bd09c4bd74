#include "loadfile/load_image.h"

#include <algorithm>
#include <iterator>

#include "loadfile/readers.h"
#include "loadfile/text_lines.h"

namespace velstro::loadfile {
namespace {

constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint8_t kDosEndOfFile = 0x1A;

bool IsLineSpace(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The part of the contents that a load file's reader takes: after a UTF-8
// byte-order mark (Windows editors write one first), and before a DOS
// end-of-file mark that nothing but blanks and line ends follow.
std::span<const std::uint8_t> TextOf(std::span<const std::uint8_t> contents) {
    if (contents.size() >= sizeof kByteOrderMark &&
        std::equal(std::begin(kByteOrderMark), std::end(kByteOrderMark), contents.begin())) {
        contents = contents.subspan(sizeof kByteOrderMark);
    }
    std::size_t end = contents.size();
    for (std::size_t i = contents.size();
         i > 0 && (IsLineSpace(contents[i - 1]) || contents[i - 1] == kDosEndOfFile); --i) {
        if (contents[i - 1] == kDosEndOfFile) end = i - 1;
    }
    return contents.first(end);
}

// Text in any encoding: no control character but the line's own. A device
// image is never text: its vector table starts with zero bytes.
bool IsText(std::span<const std::uint8_t> contents) {
    return std::all_of(contents.begin(), contents.end(), [](std::uint8_t c) {
        return (c >= 0x20 && c != 0x7F) || c == '\t' || c == '\r' || c == '\n' || c == '\v' ||
               c == '\f';
    });
}

}  // namespace

LoadResult Refused(Format format, std::size_t line, const char* why) {
    LoadResult result;
    result.format = format;
    // An empty file has no line of its own; its fault is on the first.
    result.line = std::max<std::size_t>(line, 1);
    result.cause = why;
    return result;
}

Format DetectFormat(std::span<const std::uint8_t> contents) {
    if (contents.empty()) return Format::kBinary;
    const std::span<const std::uint8_t> text = TextOf(contents);
    TextLines lines(text);
    if (lines.Next()) {
        if (IsSrecRecord(lines.text())) return Format::kSrec;
        if (IsIhexRecord(lines.text())) return Format::kIhex;
    }
    if (!IsText(text)) return Format::kBinary;
    // Text is never flashed as it stands: it is read as the load file it
    // begins as, and refused at its first line that is no record.
    TextLines first(text);
    while (first.Next()) {
        if (IsBlankLine(first.text())) continue;
        return first.text()[0] == ':' ? Format::kIhex : Format::kSrec;
    }
    return Format::kSrec;
}

LoadResult LoadImage(std::span<const std::uint8_t> contents, Format format) {
    if (format == Format::kAuto) format = DetectFormat(contents);
    switch (format) {
        case Format::kSrec:
            return ReadSrec(TextOf(contents));
        case Format::kIhex:
            return ReadIhex(TextOf(contents));
        default: {
            LoadResult result;
            result.ok = true;
            result.format = Format::kBinary;
            result.image.assign(contents.begin(), contents.end());
            return result;
        }
    }
}

std::optional<Format> ParseFormatName(std::string_view name) {
    if (name == "bin") return Format::kBinary;
    if (name == "srec") return Format::kSrec;
    if (name == "ihex") return Format::kIhex;
    return std::nullopt;
}

std::string_view FormatName(Format format) {
    switch (format) {
        case Format::kBinary:
            return "bin";
        case Format::kSrec:
            return "srec";
        case Format::kIhex:
            return "ihex";
        default:
            return "auto";
    }
}

std::string ErrorLine(std::string_view file, const LoadResult& result) {
    std::string line(file);
    line += ": line ";
    line += std::to_string(result.line);
    line += ": ";
    line += result.cause;
    return line;
}

}  // namespace velstro::loadfile
