#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velstro::cli {

// A JSON string literal, quotes included. The text is taken as UTF-8: quote,
// backslash and control characters are escaped, and a byte that is not part of
// well-formed UTF-8 (a file name in another encoding) becomes U+FFFD, so that
// every line stays valid JSON.
std::string JsonString(std::string_view utf8);

// Builds one JSON object on one line, members in the order added.
class JsonObject {
  public:
    JsonObject& Add(std::string_view key, std::string_view text);
    JsonObject& Add(std::string_view key, const char* text) {
        return Add(key, std::string_view(text));
    }
    JsonObject& Add(std::string_view key, std::int64_t number);
    JsonObject& Add(std::string_view key, int number) { return Add(key, std::int64_t{number}); }
    JsonObject& Add(std::string_view key, bool value);
    // Written with up to `decimals` decimals.
    JsonObject& Add(std::string_view key, double number, int decimals);

    // An array of objects, each one's Text().
    JsonObject& Add(std::string_view key, const std::vector<JsonObject>& objects);

    std::string Text() const { return body_ + "}"; }

  private:
    void Key(std::string_view key);
    std::string body_ = "{";
};

}  // namespace velstro::cli
