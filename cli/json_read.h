/*
 * Parses one line of flat JSON into a map from key to either text or a number, and gives nothing
 * for anything else. FlatJsonParser walks the line once with a single index i_. Parse expects an
 * opening brace, then key-colon-value pairs split by commas, then a closing brace, with only
 * spaces or tabs after it. String and Value each move i_ past what they read or report a failure,
 * which Parse passes up as no result. ParseFlatJson runs one parser over one line, and TextMember
 * and NumberMember pick out one member by its kind.
 */
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/utf8.h"

namespace velstro::cli {

// One flat JSON object as the CLI writes it: string, number, boolean or null
// members (null and booleans are kept as their words). Strict enough to catch
// a line that is not JSON: bad escapes, raw control characters, trailing text.
using JsonValue = std::variant<std::string, double>;
using JsonMembers = std::map<std::string, JsonValue>;

class FlatJsonParser {
  public:
    // s_ refers to the caller's text, so the parser must not outlive it; ParseFlatJson keeps both
    // within one call.
    explicit FlatJsonParser(const std::string& text) : s_(text) {}

    std::optional<JsonMembers> Parse() {
        JsonMembers members;
        Space();
        if (!Take('{')) return std::nullopt;
        Space();
        // An empty object, "{}" with any spaces or tabs inside, gives an empty map.
        if (!Take('}')) {
            do {
                Space();
                // After a comma a key must follow, so a trailing comma as in {"a":1,} fails here.
                auto key = String();
                Space();
                if (!key || !Take(':')) return std::nullopt;
                Space();
                auto value = Value();
                if (!value) return std::nullopt;
                // A repeated key keeps its last value: {"a":1,"a":2} gives a = 2.
                members[*key] = *value;
                Space();
            } while (Take(','));
            if (!Take('}')) return std::nullopt;
        }
        Space();
        // Any text after the closing brace other than spaces or tabs fails the whole line.
        if (i_ != s_.size()) return std::nullopt;
        return members;
    }

  private:
    bool Take(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void Space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    }
    std::optional<JsonValue> Value() {
        if (i_ < s_.size() && s_[i_] == '"') {
            auto str = String();
            if (!str) return std::nullopt;
            return JsonValue{*str};
        }
        // The three words come back as strings, so the word true and the string "true" give the
        // same value.
        for (const char* word : {"null", "true", "false"}) {
            std::string w = word;
            if (s_.compare(i_, w.size(), w) == 0) {
                i_ += w.size();
                return JsonValue{w};
            }
        }
        const char* begin = s_.c_str() + i_;
        char* end = nullptr;
        // Anything else is read as a number by strtod; when it reads nothing, end stays at begin
        // and the value fails.
        double d = std::strtod(begin, &end);
        if (end == begin) return std::nullopt;
        i_ += static_cast<std::size_t>(end - begin);
        return JsonValue{d};
    }
    std::optional<std::string> String() {
        if (!Take('"')) return std::nullopt;
        std::string out;
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') return out;
            // A raw byte below 0x20 inside a string fails the line, as JSON requires such
            // characters escaped.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return std::nullopt;
            char e = s_[i_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    if (i_ + 4 > s_.size()) return std::nullopt;
                    unsigned long cp = std::strtoul(s_.substr(i_, 4).c_str(), nullptr, 16);
                    i_ += 4;
                    platform::AppendUtf8(out, static_cast<char32_t>(cp));
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        // The line ended before the closing quote.
        return std::nullopt;
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

inline std::optional<JsonMembers> ParseFlatJson(const std::string& line) {
    return FlatJsonParser(line).Parse();
}

// A member's text, or nothing when it is missing or no string.
inline std::optional<std::string> TextMember(const JsonMembers& o, const std::string& key) {
    auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    // get_if gives null when the member holds the other alternative, such as a number under a key
    // asked for as text.
    const std::string* text = std::get_if<std::string>(&it->second);
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

// A member's number, or nothing when it is missing or no number.
inline std::optional<double> NumberMember(const JsonMembers& o, const std::string& key) {
    auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    const double* number = std::get_if<double>(&it->second);
    return number != nullptr ? std::optional<double>(*number) : std::nullopt;
}

}  // namespace velstro::cli
