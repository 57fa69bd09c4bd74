/*
 * Turns text and values into JSON: JsonString quotes and escapes one UTF-8 string, and
 * JsonObject's Add overloads append a key and a value to body_, which Text closes with a brace.
 */
#include "cli/json_text.h"

#include <cmath>
#include <cstdio>

#include "platform/utf8.h"

namespace velstro::cli {

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            const platform::Utf8Char decoded = platform::DecodeUtf8(utf8, i);
            if (decoded.wellFormed) {
                out.append(utf8.substr(i, decoded.length));
            } else {
                out += "\\ufffd";
            }
            i += decoded.length;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    return out + "\"";
}

void JsonObject::Key(std::string_view key) {
    // body_ starts as "{", so a longer body already holds a member, and a comma goes before each
    // key but the first.
    if (body_.size() > 1) body_ += ',';
    body_ += JsonString(key);
    body_ += ':';
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view text) {
    Key(key);
    body_ += JsonString(text);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::int64_t number) {
    Key(key);
    body_ += std::to_string(number);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool value) {
    Key(key);
    body_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, double number, int decimals) {
    Key(key);
    // JSON has no infinity or NaN.
    if (!std::isfinite(number)) {
        body_ += "null";
        return *this;
    }
    char buf[64];
    // %.*f rounds to the given number of decimals: 1800.456 with 1 gives 1800.5.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, number);
    body_ += buf;
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, const std::vector<JsonObject>& objects) {
    Key(key);
    body_ += '[';
    // Each element is its own Text(), closed with a brace, and elements are separated by commas.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i > 0) body_ += ',';
        body_ += objects[i].Text();
    }
    body_ += ']';
    return *this;
}

}  // namespace velstro::cli
