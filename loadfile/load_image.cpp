#include "loadfile/load_image.h"

#include <algorithm>

#include "loadfile/hex_digits.h"
#include "loadfile/readers.h"
#include "loadfile/text_lines.h"

namespace velstro::loadfile {
namespace {

bool IsPlainText(std::span<const std::uint8_t> contents) {
    return std::all_of(contents.begin(), contents.end(), [](std::uint8_t c) {
        return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n';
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
    TextLines lines(contents);
    if (!lines.Next()) return Format::kBinary;
    const std::string_view first = lines.text();
    if (IsSrecRecord(first)) return Format::kSrec;
    if (IsIhexRecord(first)) return Format::kIhex;
    // A damaged first line, or blank lines before it: plain text that starts
    // as a load file does is one, to be refused with its cause rather than
    // flashed as it stands.
    if (!IsPlainText(contents)) return Format::kBinary;
    std::string_view line = first;
    while (line.empty() && lines.Next()) line = lines.text();
    if (line.size() >= 2 && IsHexDigit(line[1])) {
        if (line[0] == 'S') return Format::kSrec;
        if (line[0] == ':') return Format::kIhex;
    }
    return Format::kBinary;
}

LoadResult LoadImage(std::span<const std::uint8_t> contents, Format format) {
    if (format == Format::kAuto) format = DetectFormat(contents);
    switch (format) {
        case Format::kSrec:
            return ReadSrec(contents);
        case Format::kIhex:
            return ReadIhex(contents);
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
