#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using velstro::cli::ParseCommandLine;

velstro::cli::ParseResult Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "velstro-cli");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CliOptions, OutputModesAndListingTakeTheirFlags) {
    struct Case {
        std::vector<const char*> args;
        bool list, quiet, json;
        std::string error;
    } cases[] = {
        {{"--list-ports"}, true, false, false, ""},
        {{"--port", "COM1", "--image", "a.bin", "--quiet"}, false, true, false, ""},
        {{"-q", "--port", "COM1", "--image", "a.bin"}, false, true, false, ""},
        {{"--json", "--port=/dev/ttyUSB0", "--image=a.bin"}, false, false, true, ""},
        {{"--json"}, false, false, true, "--port is required"},
        {{"--port", "COM1", "--image", "a.bin", "--jsn"},
         false,
         false,
         false,
         "unknown argument: --jsn"},
    };
    for (const auto& c : cases) {
        auto r = Parse(c.args);
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        EXPECT_EQ(r.error, c.error) << line;
        EXPECT_EQ(r.options.listPorts, c.list) << line;
        EXPECT_EQ(r.options.quiet, c.quiet) << line;
        EXPECT_EQ(r.options.json, c.json) << line;
    }
}

}  // namespace
