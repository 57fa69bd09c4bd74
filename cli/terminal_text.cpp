/*
 * Small text helpers for terminal output: escaping control bytes, trimming trailing blanks, a
 * short number format and the last part of a path.
 */
#include "cli/terminal_text.h"

#include <cstdio>

#include "platform/utf8.h"

namespace velstro::cli {

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
    out += buffer;
}

// U+0080..U+009F: CSI and the other C1 controls.
bool IsC1Control(std::string_view text, std::size_t at) {
    const platform::Utf8Char c = platform::DecodeUtf8(text, at);
    return c.wellFormed && c.codePoint >= 0x80 && c.codePoint <= 0x9F;
}

}  // namespace

std::string ShownText(std::string_view text, bool keepNewlines) {
    std::string out;
    out.reserve(text.size());
    // Bytes are checked one at a time; bytes at or above 0x80 that are not C1 controls are copied,
    // so other UTF-8 passes unchanged.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n' && keepNewlines) {
            out += '\n';
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendEscaped(out, byte);
        } else if (IsC1Control(text, i)) {
            AppendEscaped(out, byte);
            // A C1 control is two bytes in UTF-8, so both are escaped: U+009B gives \xC2\x9B.
            AppendEscaped(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string TrimmedRight(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

std::string ShortNumber(double number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", number);
    return buffer;
}

std::string BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace velstro::cli
