#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/terminal_text.h"

namespace {

using velstro::cli::ParseCommandLine;

velstro::cli::ParseResult Parse(std::vector<const char*> args, const std::string& envPort = "") {
    args.insert(args.begin(), "velstro-cli");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), envPort);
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
         "Option \u2018jsn\u2019 does not exist"},
        {{"-q", "--json", "-p", "COM1", "-i", "a.bin"},
         false,
         true,
         true,
         "--quiet and --json cannot be used together"},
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

TEST(CliOptions, ShortNamesAndThePortFromTheEnvironment) {
    auto r = Parse({"-p", "/dev/ttyUSB1", "-i", "app.mot", "-l", "ld.bin"}, "/dev/ttyUSB9");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.port, "/dev/ttyUSB1") << "--port wins over VELSTRO_PORT";
    EXPECT_EQ(r.options.image, "app.mot");
    EXPECT_EQ(r.options.loader, "ld.bin");

    r = Parse({"--image", "a.bin"}, "/dev/ttyUSB9");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.port, "/dev/ttyUSB9");
    EXPECT_EQ(Parse({"-V"}).options.version, true);
}

TEST(CliOptions, SeveralPortsAreTakenInOrder) {
    struct Case {
        std::vector<const char*> args;
        std::vector<std::string> ports;
        std::string error;
    } cases[] = {
        {{"-p", "/dev/ttyUSB0", "--port", "/dev/ttyUSB1", "--port=COM3", "-i", "a.bin"},
         {"/dev/ttyUSB0", "/dev/ttyUSB1", "COM3"},
         ""},
        // Names with commas stay whole.
        {{"-p", "/dev/serial/by-id/a,b", "-p", "x", "-i", "a.bin"},
         {"/dev/serial/by-id/a,b", "x"},
         ""},
        {{"-p", "COM1", "-p", "COM1", "-i", "a.bin"}, {}, "--port COM1 is given twice"},
        {{"-v", "-p", "COM1", "-p", "COM2", "-i", "a.bin"},
         {},
         "-v shows the trace of one port; with several, use --log FILE"},
    };
    for (const auto& c : cases) {
        auto r = Parse(c.args, "/dev/ttyUSB9");
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        EXPECT_EQ(r.error, c.error) << line;
        if (c.error.empty()) {
            EXPECT_EQ(r.options.ports, c.ports) << line;
            EXPECT_EQ(r.options.port, c.ports.front()) << line;
        }
    }
}

TEST(ShownText, ControlCharactersOfOutsideInputAreEscaped) {
    using velstro::cli::ShownText;
    EXPECT_EQ(ShownText("/dev/tty\x1b[2J\r"), "/dev/tty\\x1B[2J\\x0D");
    EXPECT_EQ(ShownText("a\nb"), "a\nb");
    EXPECT_EQ(ShownText("a\nb", false), "a\\x0Ab");
    EXPECT_EQ(ShownText("\xc2\x9b"
                        "1m"),
              "\\xC2\\x9B1m")
        << "C1 CSI in UTF-8";
    EXPECT_EQ(ShownText("\xe3\x82\xa4.bin"), "\xe3\x82\xa4.bin") << "other UTF-8 passes";
    EXPECT_EQ(ShownText("C:\\app.bin"), "C:\\app.bin") << "a Windows path stays readable";
}

}  // namespace
