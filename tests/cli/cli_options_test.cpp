/*
 * Checks ParseCommandLine: each test lists argument vectors with either the fields expected in the
 * parsed request or the exact error text, runs them through Parse, and tags every mismatch with
 * the argument line. The cases cover ports and the environment's port, output flags, getopt-style
 * forms (bundles, attached values, "--"), misspelled or incomplete options, the --watch station
 * mode and help. The last tests check the help layout through HelpEntry and UsageText, and
 * ShownText's escaping of control characters in outside input.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/terminal_text.h"
#include "cmdline/help_layout.h"
#include "tests/support/text_width.h"

namespace {

using velstro::cli::ParseCommandLine;

// Puts a program name first, as argv has it, so each case lists only its arguments; envPort is the
// port the environment supplies, empty when none.
velstro::cli::ParseResult Parse(std::vector<const char*> args, const std::string& envPort = "") {
    args.insert(args.begin(), "velstro-cli");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), envPort);
}

// The flags are checked even when an error is expected: "-q --json" still shows both set, so flags
// read before the fault stay in the options.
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
        {{"--json", "--image"}, false, false, true, "--image needs a file name"},
        {{"--port", "COM1", "--image", "a.bin", "--jsn"},
         false,
         false,
         false,
         "unknown option '--jsn'"},
        {{"-q", "--json", "-p", "COM1", "-i", "a.bin"},
         false,
         true,
         true,
         "--quiet and --json cannot be used together"},
    };
    for (const auto& c : cases) {
        auto r = Parse(c.args);
        std::string line;
        // The joined arguments identify which case failed.
        for (const char* a : c.args) line += std::string(a) + " ";
        EXPECT_EQ(r.error, c.error) << line;
        EXPECT_EQ(r.options.listPorts, c.list) << line;
        EXPECT_EQ(r.options.quiet, c.quiet) << line;
        EXPECT_EQ(r.options.json, c.json) << line;
    }
}

// A port given with -p wins over envPort; with no -p, envPort becomes the port.
TEST(CliOptions, ShortNamesAndThePortFromTheEnvironment) {
    auto r = Parse({"-p", "/dev/ttyUSB1", "-i", "app.mot", "-l", "ld.bin"}, "/dev/ttyUSB9");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.port, "/dev/ttyUSB1") << "--port wins over VELSTRO_PORT";
    EXPECT_EQ(r.options.image, "app.mot");
    EXPECT_EQ(r.options.loader, "ld.bin");

    r = Parse({"--image", "a.bin"}, "/dev/ttyUSB9");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.port, "/dev/ttyUSB9");
    // Only the version flag is checked here, not whether a port or image was needed.
    EXPECT_EQ(Parse({"-V"}).options.version, true);
}

// Repeated ports keep their order in ports and port holds the first; envPort is not added once any
// -p is given.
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
        // Port lists are compared only for cases that parse.
        if (c.error.empty()) {
            EXPECT_EQ(r.options.ports, c.ports) << line;
            // front() needs a non-empty list, which every case without an error provides.
            EXPECT_EQ(r.options.port, c.ports.front()) << line;
        }
    }
}

// Every form getopt's users type, each read into the same request.
TEST(CliOptions, EveryFormOfAnOptionAndItsValueIsTaken) {
    // Fields a case leaves out keep these defaults (no loader or log, flags off, timeout 0, format
    // kAuto), and the expectations then require exactly those.
    struct Case {
        std::vector<const char*> args;
        std::string port, image, loader = {}, log = {};
        bool quiet = false, verbose = false;
        // Zero means no --timeout was given; a typed 0 is refused.
        double timeout = 0;
        velstro::loadfile::Format format = velstro::loadfile::Format::kAuto;
    } cases[] = {
        {.args = {"-p", "COM1", "-i", "a.mot", "--timeout=30", "--format", "srec"},
         .port = "COM1",
         .image = "a.mot",
         .timeout = 30,
         .format = velstro::loadfile::Format::kSrec},
        {.args = {"-p", "COM1", "-i", "a.hex", "--timeout", "2.5", "--format=ihex"},
         .port = "COM1",
         .image = "a.hex",
         .timeout = 2.5,
         .format = velstro::loadfile::Format::kIhex},
        {.args = {"-p", "/dev/ttyUSB0", "-i", "app.bin"},
         .port = "/dev/ttyUSB0",
         .image = "app.bin"},
        {.args = {"-p/dev/ttyUSB0", "-iapp.bin"}, .port = "/dev/ttyUSB0", .image = "app.bin"},
        {.args = {"-pCOM1", "-iapp.bin", "-lld.bin"},
         .port = "COM1",
         .image = "app.bin",
         .loader = "ld.bin"},
        {.args = {"--port=/dev/ttyUSB0", "--image=app.bin", "--loader=ld.bin", "--log=t.log"},
         .port = "/dev/ttyUSB0",
         .image = "app.bin",
         .loader = "ld.bin",
         .log = "t.log"},
        {.args = {"--port", "/dev/ttyUSB0", "--image", "app.bin", "--log", "t.log"},
         .port = "/dev/ttyUSB0",
         .image = "app.bin",
         .log = "t.log"},
        // Flags bundled, and a value option last in a bundle.
        {.args = {"-qv", "-p", "COM1", "-i", "a.bin"},
         .port = "COM1",
         .image = "a.bin",
         .quiet = true,
         .verbose = true},
        {.args = {"-vqpCOM1", "-i", "a.bin"},
         .port = "COM1",
         .image = "a.bin",
         .quiet = true,
         .verbose = true},
        // A value that begins with a dash, attached.
        {.args = {"-p", "COM1", "--image=-odd.bin", "--log=-trace"},
         .port = "COM1",
         .image = "-odd.bin",
         .log = "-trace"},
        {.args = {"-p", "COM1", "-i-odd.bin"}, .port = "COM1", .image = "-odd.bin"},
        // "=" inside a value stays in it.
        {.args = {"-p", "COM1", "--image=a=b.bin"}, .port = "COM1", .image = "a=b.bin"},
        // Of two images the last holds.
        {.args = {"-i", "old.bin", "-p", "COM1", "--image", "new.bin"},
         .port = "COM1",
         .image = "new.bin"},
        // "-" alone is a value, not an option.
        {.args = {"-p", "COM1", "-i", "-"}, .port = "COM1", .image = "-"},
        {.args = {"-p", "COM1", "-i", "a.bin", "--"}, .port = "COM1", .image = "a.bin"},
    };
    // Every case must parse without error, and every field is compared, so an option that sets the
    // wrong field is caught.
    for (const auto& c : cases) {
        auto r = Parse(c.args);
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        EXPECT_EQ(r.error, "") << line;
        EXPECT_EQ(r.options.port, c.port) << line;
        EXPECT_EQ(r.options.image, c.image) << line;
        EXPECT_EQ(r.options.loader, c.loader) << line;
        EXPECT_EQ(r.options.logPath, c.log) << line;
        EXPECT_EQ(r.options.quiet, c.quiet) << line;
        EXPECT_EQ(r.options.verbose, c.verbose) << line;
        // Exact comparison of doubles holds here since 30 and 2.5 are exactly representable.
        EXPECT_EQ(r.options.timeoutSeconds, c.timeout) << line;
        EXPECT_EQ(r.options.imageFormat, c.format) << line;
    }
}

// Errors name an option as it was typed, "-i" or "--image", "-x" out of the bundle "-qx", "--po"
// without its value; a repeated port is always reported in its --port form, even when typed as
// -pCOM1.
TEST(CliOptions, OptionMistakesAreNamedAsTyped) {
    struct Case {
        std::vector<const char*> args;
        std::string error;
    } cases[] = {
        {{"-p", "COM1", "--image"}, "--image needs a file name"},
        {{"-p", "COM1", "-i"}, "-i needs a file name"},
        {{"-p", "COM1", "--image="}, "--image needs a file name"},
        {{"-p", "COM1", "-i", ""}, "-i needs a file name"},
        {{"--port", "-i", "a.bin"}, "--port needs a port name"},
        {{"-i", "a.bin", "-p"}, "-p needs a port name"},
        // A value in its own argument never looks like an option: a trace
        // named "-v" is asked for with --log=-v.
        {{"-p", "COM1", "-i", "a.bin", "--log", "-v"}, "--log needs a file name"},
        {{"-p", "COM1", "-i", "a.bin", "--timeout"}, "--timeout needs a number of seconds"},
        {{"-p", "COM1", "-i", "a.bin", "--format"}, "--format needs a format: bin, srec or ihex"},
        {{"--jsn"}, "unknown option '--jsn'"},
        {{"--po=COM1"}, "unknown option '--po'"},
        {{"-x"}, "unknown option '-x'"},
        {{"-qx"}, "unknown option '-x'"},
        {{"--json=yes"}, "--json takes no value"},
        {{"-p", "COM1", "-i", "a.bin", "extra"}, "unexpected argument 'extra'"},
        {{"-p", "COM1", "--", "-i", "a.bin"}, "unexpected argument '-i'"},
        {{"-p", "COM1", "-i", "a.bin", "--timeout=0"},
         "--timeout needs a number of seconds from 1 to 86400, not '0'"},
        {{"-p", "COM1", "-i", "a.bin", "--format=elf"}, "--format is bin, srec or ihex, not 'elf'"},
        {{"-p", "COM1", "-pCOM1", "-i", "a.bin"}, "--port COM1 is given twice"},
    };
    for (const auto& c : cases) {
        auto r = Parse(c.args);
        std::string line;
        // Each argument is quoted, so an empty one such as the "" after -i shows in a failure.
        for (const char* a : c.args) line += std::string("'") + a + "' ";
        EXPECT_EQ(r.error, c.error) << line;
    }
}

// A station takes its patterns as operands and no port of its own, not even
// the environment's.
TEST(CliOptions, WatchTakesPatternsAndRefusesWhatItCannotDo) {
    // patterns are the operands given with --watch, in order; present is watchPresent.
    struct Case {
        std::vector<const char*> args;
        std::string error;
        std::vector<std::string> patterns;
        bool present;
    } cases[] = {
        {{"--watch", "-i", "a.bin"}, "", {}, false},
        {{"--watch", "/dev/serial/by-id/usb-FTDI_*", "/dev/ttyACM*", "-i", "a.bin",
          "--watch-present", "--timeout=5", "--json"},
         "",
         {"/dev/serial/by-id/usb-FTDI_*", "/dev/ttyACM*"},
         true},
        {{"--watch"}, "--image is required", {}, false},
        {{"--watch", "-p", "COM1", "-i", "a.bin"},
         "--watch finds the ports itself; choose them by PATTERN, not --port",
         {},
         false},
        {{"--watch", "-i", "a.bin", "--log", "t.txt"},
         "--watch keeps no trace: --log and -v are for jobs on given ports",
         {},
         false},
        {{"--watch", "", "-i", "a.bin"}, "--watch needs a PATTERN that is not empty", {}, false},
        {{"--watch", "-i", "a.bin", "--timeout=0"},
         "--timeout needs a number of seconds from 1 to 86400, not '0'",
         {},
         false},
        {{"-p", "COM1", "-i", "a.bin", "--watch-present"},
         "--watch-present and --watch-events go with --watch",
         {},
         false},
    };
    for (const auto& c : cases) {
        // envPort is given so that an empty ports list proves --watch ignores the environment's
        // port too.
        auto r = Parse(c.args, "/dev/ttyUSB9");
        std::string line;
        for (const char* a : c.args) line += std::string("'") + a + "' ";
        EXPECT_EQ(r.error, c.error) << line;
        // Cases with an error stop at the message; fields are checked only for those that parse.
        if (!c.error.empty()) continue;
        EXPECT_TRUE(r.options.watch) << line;
        EXPECT_EQ(r.options.watchPatterns, c.patterns) << line;
        EXPECT_EQ(r.options.watchPresent, c.present) << line;
        EXPECT_TRUE(r.options.ports.empty()) << line;
    }
}

// Help is taken in a bundle ("-qh") and even beside an extra operand ("--help extra"), without an
// error.
TEST(CliOptions, HelpIsAskedInEveryFormAndFitsTheTerminal) {
    // Each list is copied by the loop, and Parse inserts the program name into that copy.
    for (std::vector<const char*> args :
         {std::vector<const char*>{"--help"}, {"-h"}, {"-qh"}, {"--help", "extra"}}) {
        auto r = Parse(args);
        EXPECT_EQ(r.error, "") << args.front();
        EXPECT_TRUE(r.options.help) << args.front();
    }
    // The full help for this program name must keep every line within 79 columns.
    const std::string help = velstro::cli::UsageText("velstro-cli");
    velstro::test::ExpectLinesWithin79Columns(help);
}

// What help2man and the shell's completion read from a help: an entry's text
// continues at its own column, and only an entry's first line starts with a
// dash.
TEST(HelpLayout, EntriesKeepTheirColumnAndNoLineStartsWithAnOption) {
    using velstro::cmdline::HelpEntry;
    // HelpEntry indents the tag by two and starts the text at column; "  -q, --quiet" is 13
    // characters, so at column 16 three blanks follow, while at 14 the two-blank minimum would
    // reach 15 and the text moves to the next line.
    struct Case {
        const char* name;
        std::string tag, text;
        std::size_t column;
        // The expected text, continuation lines indented to the column and every line ending in a
        // newline.
        std::string laidOut;
    } cases[] = {
        {"short", "-q, --quiet", "print nothing", 16, "  -q, --quiet   print nothing\n"},
        {"two blanks at least", "-q, --quiet", "print nothing", 14,
         "  -q, --quiet\n              print nothing\n"},
        {"continued at the column", "-p, --port=PORT",
         "serial port: a device path such as /dev/ttyUSB0, or COMn in any case (the user's alias)",
         26,
         "  -p, --port=PORT         serial port: a device path such as /dev/ttyUSB0, or\n"
         "                          COMn in any case (the user's alias)\n"},
        {"tag past the column", "$XDG_RUNTIME_DIR/velstro/ports/COMn", "the alias", 26,
         "  $XDG_RUNTIME_DIR/velstro/ports/COMn\n"
         "                          the alias\n"},
        {"an option kept with the word before it", "--as=COMn",
         "the user's alias, made for each run of velstro-devsim --as COMn", 26,
         "  --as=COMn               the user's alias, made for each run of\n"
         "                          velstro-devsim --as COMn\n"},
    };
    // The case's name labels a failure.
    for (const auto& c : cases) {
        EXPECT_EQ(HelpEntry(c.tag, c.text, c.column), c.laidOut) << c.name;
    }
}

// Control bytes are shown as \x with two upper-case hex digits; a newline passes unless the second
// argument is false.
TEST(ShownText, ControlCharactersOfOutsideInputAreEscaped) {
    using velstro::cli::ShownText;
    // ESC and CR are escaped while the printable "[2J" between them stays.
    EXPECT_EQ(ShownText("/dev/tty\x1b[2J\r"), "/dev/tty\\x1B[2J\\x0D");
    EXPECT_EQ(ShownText("a\nb"), "a\nb");
    // With false the newline is escaped too.
    EXPECT_EQ(ShownText("a\nb", false), "a\\x0Ab");
    // The literal is split so the \x9b escape ends there and the '1' of "1m" is not read as
    // another hex digit.
    EXPECT_EQ(ShownText("\xc2\x9b"
                        "1m"),
              "\\xC2\\x9B1m")
        << "C1 CSI in UTF-8";
    // A multi-byte UTF-8 name passes unchanged; only the C1 control above has its bytes escaped.
    EXPECT_EQ(ShownText("\xe3\x82\xa4.bin"), "\xe3\x82\xa4.bin") << "other UTF-8 passes";
    // Backslashes themselves are not escaped, so the path reads as typed.
    EXPECT_EQ(ShownText("C:\\app.bin"), "C:\\app.bin") << "a Windows path stays readable";
}

}  // namespace
