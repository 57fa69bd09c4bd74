#include "cli/json_text.h"

#include <gtest/gtest.h>

#include "cli/json_read.h"

namespace {

using velstro::cli::JsonObject;
using velstro::cli::JsonString;

TEST(JsonString, EscapesWhatJsonForbidsAndKeepsUtf8) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"UPLOAD  COMPLEATED !", "\"UPLOAD  COMPLEATED !\""},
        {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {std::string("nul\0bell\x07", 9), R"("nul\u0000bell\u0007")"},
        {"\x7f", R"("\u007f")"},
        // The About entry's text and a 4-byte character pass as they are.
        {"バージョン情報 velstro1.01(&A)...", "\"バージョン情報 velstro1.01(&A)...\""},
        {"\xF0\x9F\x94\x8C", "\"\xF0\x9F\x94\x8C\""},
        // A Latin-1 file name, a cut-off sequence, an overlong '/', a surrogate.
        {"caf\xE9.bin", R"("caf\ufffd.bin")"},
        {"\xE3\x83", R"("\ufffd\ufffd")"},
        {"\xC0\xAF", R"("\ufffd\ufffd")"},
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
    };
    for (const auto& c : cases) {
        std::string got = JsonString(c.in);
        EXPECT_EQ(got, c.out) << "for input of " << c.in.size() << " bytes";
        // The string is wrapped as a member value because ParseFlatJson reads an object, so this
        // proves each result is valid JSON on its own.
        auto parsed = velstro::cli::ParseFlatJson("{\"k\":" + got + "}");
        EXPECT_TRUE(parsed.has_value()) << "not valid JSON: " << got;
    }
}

TEST(JsonObject, MembersInOrderNumbersWithoutLocaleOrInfinityBooleansAsWords) {
    // Members come out in the order they were added. The trailing 1 on the doubles is the number
    // of decimals: 3817.06 becomes 3817.1, and the infinity from 1.0 / 0.0 becomes null.
    std::string text = JsonObject()
                           .Add("event", "progress")
                           .Add("done", std::int64_t{269824})
                           .Add("per_second", 3817.06, 1)
                           .Add("seconds_left", 1.0 / 0.0, 1)
                           .Add("openable", false)
                           .Text();
    EXPECT_EQ(text, R"({"event":"progress","done":269824,"per_second":3817.1,"seconds_left":null,)"
                    R"("openable":false})");
}

}  // namespace
