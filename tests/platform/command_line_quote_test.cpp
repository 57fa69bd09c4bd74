// The command line a job on Windows is started with must split back into
// exactly the arguments it was made of: a file name with blanks, quotes or
// trailing backslashes must not become another file or another option.

#include "platform/command_line_quote.h"

#include <gtest/gtest.h>

namespace {

TEST(QuotedCommandLine, SplitsBackIntoTheSameArguments) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"velstro-cli", "--port", "COM3"}, "velstro-cli --port COM3"},
        {{"-i", "C:\\My Images\\app.mot"}, "-i \"C:\\My Images\\app.mot\""},
        {{"-i", ""}, "-i \"\""},
        // Backslashes are doubled only before a quote, the closing one too.
        {{"C:\\dir with blank\\"}, "\"C:\\dir with blank\\\\\""},
        {{"C:\\plain\\dir\\"}, "C:\\plain\\dir\\"},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"a\\\"b"}, "\"a\\\\\\\"b\""},
        {{"\xe7\x94\xbb\xe5\x83\x8f.mot"}, "\xe7\x94\xbb\xe5\x83\x8f.mot"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velstro::platform::QuotedCommandLine(c.arguments), c.line)
            << "for the arguments starting " << c.arguments.front();
    }
}

}  // namespace
