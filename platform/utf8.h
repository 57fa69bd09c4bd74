#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velstro::platform {

// One code point read from UTF-8 text.
struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 0;  // bytes it takes in the text
    bool wellFormed = false;
};

// Decodes the code point that starts at text[at] (at < text.size()). A byte
// that does not start a well-formed sequence (a stray continuation byte, an
// overlong form, a surrogate, a value past U+10FFFF, a sequence cut short)
// is U+FFFD of length 1, so that the bytes after it are read again: a name
// in another encoding loses only its bad bytes.
Utf8Char DecodeUtf8(std::string_view text, std::size_t at);

void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace velstro::platform
