// The desktop program's own command line: what it answers, on which
// stream, with which exit status, and what it leaves to the main dialog.

#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/text_width.h"

namespace {

using velstro::ui::CommandLineAnswer;
using velstro::ui::ReadCommandLine;

// The toolkit note handed to ReadCommandLine as its second argument; the help must quote it word
// for word, while an empty note stands for a platform whose toolkit takes no options of its own.
constexpr std::string_view kGtkNote =
    "GTK's own options, such as --display DISPLAY, are taken as well.";

// Builds the whole standard error expected for a refused argument: the program's prefix, the
// reason, the usage line and the hint, each ending in a newline. For example, UsageError("unknown
// option '-x'") begins "velstro: unknown option '-x'\n".
std::string UsageError(const std::string& what) {
    return "velstro: " + what + "\nUsage: velstro [--help | --version]\nTry 'velstro --help'.\n";
}

// One invocation and its expected answer. The status is compared only when run is false, because a
// run leaves the exit status to the dialog.
struct Case {
    std::vector<std::string_view> args;
    bool run;
    int status;
    std::string outStart;  // what standard output starts with
    std::string err;       // all of standard error
};

TEST(CommandLine, AnswersOrRefusesEachArgumentAndOpensTheDialogOnlyWithoutArguments) {
    const std::vector<Case> cases{
        {.args = {}, .run = true, .status = 0, .outStart = "", .err = ""},
        {.args = {"--help"}, .run = false, .status = 0, .outStart = "Usage: velstro", .err = ""},
        {.args = {"-h"}, .run = false, .status = 0, .outStart = "Usage: velstro", .err = ""},
        {.args = {"--version"}, .run = false, .status = 0, .outStart = "velstro 1.", .err = ""},
        {.args = {"--bogus"},
         .run = false,
         .status = 2,
         .outStart = "",
         .err = UsageError("unknown option '--bogus'")},
        {.args = {"-x"},
         .run = false,
         .status = 2,
         .outStart = "",
         .err = UsageError("unknown option '-x'")},
        {.args = {"image.bin"},
         .run = false,
         .status = 2,
         .outStart = "",
         .err = UsageError("unexpected argument 'image.bin'")},
        {.args = {"--version=2"},
         .run = false,
         .status = 2,
         .outStart = "",
         .err = UsageError("--version takes no value")},
        // A mistake is refused even beside --help: the user meant something.
        {.args = {"--help", "--bogus"},
         .run = false,
         .status = 2,
         .outStart = "",
         .err = UsageError("unknown option '--bogus'")},
        {.args = {"--", "--help"},
         .run = false,
         .status = 2,
         .outStart = "",
         .err = UsageError("unexpected argument '--help'")},
    };
    // Each case rebuilds its command line for the trace. For example, {"--help", "--bogus"}
    // becomes "velstro --help --bogus", and SCOPED_TRACE attaches that text to every failure
    // inside the loop body.
    for (const Case& c : cases) {
        std::string line;
        for (std::string_view arg : c.args) line += " " + std::string(arg);
        SCOPED_TRACE("velstro" + line);
        const CommandLineAnswer answer = ReadCommandLine(c.args, kGtkNote);
        EXPECT_EQ(answer.run, c.run);
        if (!c.run) {
            EXPECT_EQ(answer.exitStatus, c.status);
        }
        // substr(0, n) with n beyond the output's size returns the whole output, so an answer
        // shorter than the expected start fails the comparison instead of throwing.
        EXPECT_EQ(answer.out.substr(0, c.outStart.size()), c.outStart)
            << "standard output: " << answer.out;
        // An empty expected start makes the prefix check pass for any output, so here it is
        // tightened: nothing may be written at all.
        if (c.outStart.empty()) {
            EXPECT_EQ(answer.out, "");
        }
        // Standard error is compared whole, so a successful call must leave it empty, and a
        // refusal must match the full text that UsageError builds.
        EXPECT_EQ(answer.err, c.err);
    }
}

// Some phrases carry a newline where the help wraps its lines, so they are found only when the
// help wraps at exactly that place.
TEST(CommandLine, HelpNamesEveryExitStatusAndTheToolkitsOptionsOnlyWhereThereAreAny) {
    const std::string withGtk =
        ReadCommandLine(std::vector<std::string_view>{"--help"}, kGtkNote).out;
    for (const std::string_view expected : std::vector<std::string_view>{
             "1 when the port could not\nbe opened", "2 when an argument is not one of the above",
             "3 when no display\ncan be opened", "128 + N after signal N", kGtkNote}) {
        EXPECT_NE(withGtk.find(expected), std::string::npos)
            << "expected \"" << expected << "\" in:\n"
            << withGtk;
    }
    // The width check runs on the help that includes the toolkit note, since that note adds a
    // line.
    velstro::test::ExpectLinesWithin79Columns(withGtk);

    // Windows has no such options: its help must not offer --display.
    const std::string without = ReadCommandLine(std::vector<std::string_view>{"--help"}, "").out;
    // Both the option and the toolkit's name are checked, so that no part of the note can remain
    // when the note is empty.
    EXPECT_EQ(without.find("--display"), std::string::npos) << without;
    EXPECT_EQ(without.find("GTK"), std::string::npos) << without;
}

}  // namespace
