/*
 * Tests for ParseDevsimArgs and DevsimUsage, run through the local Parse wrapper. Defaults are
 * checked first. Table-driven cases then check two things: that each flag lands in its field of
 * DevsimOptions or its DeviceConfig, and that bad arguments are refused with exactly the expected
 * message. The last test checks that the usage text keeps every line within 79 columns.
 */
#include "sim/devsim_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/text_width.h"

namespace velstro::sim {
namespace {

// An empty optional means the arguments were refused, and the reason is then in error.
std::optional<DevsimOptions> Parse(std::vector<std::string_view> args, std::string* error) {
    return ParseDevsimArgs(args, error);
}

// With no arguments the run is a single job with a five-byte reply, and no silence or hang-up
// point is set.
TEST(DevsimOptionsTest, DefaultsRunOneQuickWellBehavedJob) {
    std::string error;
    std::optional<DevsimOptions> o = Parse({}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->device.once);
    EXPECT_EQ(o->device.replyLength, 5);
    // Both stop points are tested in a boolean context, so neither is set by default.
    EXPECT_FALSE(o->device.silentAt || o->device.hangUpAt);
}

// Each case pairs an argument list with a predicate that must hold on the parsed options.
struct FlagCase {
    const char* name;
    std::vector<std::string_view> args;
    std::function<bool(const DevsimOptions&)> holds;
};

class DevsimFlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(DevsimFlagTest, SetsItsOption) {
    std::string error;
    std::optional<DevsimOptions> o = Parse(GetParam().args, &error);
    ASSERT_TRUE(o) << "expected the arguments to be taken, came: " << error;
    EXPECT_TRUE(GetParam().holds(*o));
}

// Both the "--opt value" and "--opt=value" spellings are exercised, as in "--as=COM3" and
// "--erase-ms=900".
INSTANTIATE_TEST_SUITE_P(
    Flags, DevsimFlagTest,
    ::testing::Values(
        FlagCase{"Serve", {"--serve"}, [](auto& o) { return !o.device.once; }},
        FlagCase{"SaveAndAlias",
                 {"--save", "img.bin", "--as=COM3", "--summary"},
                 [](auto& o) { return o.savePath == "img.bin" && o.alias == "COM3" && o.summary; }},
        FlagCase{"Numbers",
                 {"--zeros", "4", "--erase-ms=900", "--report-repeats", "2", "--checksum-at", "511",
                  "--reply", "0", "--echo-delay-ms", "16"},
                 [](auto& o) {
                     const DeviceConfig& d = o.device;
                     return d.zerosNeeded == 4 && d.eraseMs == 900 && d.reportRepeats == 2 &&
                            d.checksumAt == 511 && d.replyLength == 0 && d.echoDelayMs == 16;
                 }},
        FlagCase{"Switches",
                 {"--paced", "--report-noise", "--noise-before-ready", "--wrong-echoes"},
                 [](auto& o) {
                     const DeviceConfig& d = o.device;
                     return d.paced && d.reportNoise && d.noiseBeforeReady && d.wrongEchoes;
                 }},
        FlagCase{"Steps",
                 {"--silent-at", "frame:7", "--hang-up-at=loader"},
                 [](auto& o) {
                     // A step may carry an index after a colon, as in "frame:7"; a bare "loader"
                     // parses to index 1.
                     return o.device.silentAt == StepPoint{Step::kFrame, 7} &&
                            o.device.hangUpAt == StepPoint{Step::kLoader, 1};
                 }}),
    [](const auto& c) { return std::string(c.param.name); });

// The expected error is compared whole, so any change to a message's wording must be made here
// too.
struct BadArgs {
    const char* name;
    std::vector<std::string_view> args;
    std::string error;
};

class DevsimBadArgsTest : public ::testing::TestWithParam<BadArgs> {};

TEST_P(DevsimBadArgsTest, AreRefusedWithAReason) {
    std::string error;
    std::optional<DevsimOptions> o = Parse(GetParam().args, &error);
    EXPECT_FALSE(o) << "expected the arguments to be refused";
    EXPECT_EQ(error, GetParam().error);
}

// A value given inline or as the next argument is quoted back in the message. When no value
// arrives, or the next argument is another option as in "--save --paced", the message has no
// quoted part. "--checksum-at" accepts 1 to 511, or 0 for none, so 512, the last frame, is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Args, DevsimBadArgsTest,
    ::testing::Values(
        BadArgs{"Unknown", {"--fast"}, "unknown option '--fast'"},
        BadArgs{"UnknownShort", {"-x"}, "unknown option '-x'"},
        BadArgs{"MissingValue", {"--zeros"}, "--zeros needs a whole number, 1 or more"},
        BadArgs{"OptionForValue", {"--save", "--paced"}, "--save needs a file name"},
        BadArgs{"EmptyValue", {"--as="}, "--as needs a COM name"},
        BadArgs{"NotANumber",
                {"--reply", "five"},
                "--reply needs a whole number from 0 to 5, not 'five'"},
        BadArgs{"Negative",
                {"--erase-ms=-1"},
                "--erase-ms needs a whole number of milliseconds, not '-1'"},
        BadArgs{
            "ReplyTooLong", {"--reply", "6"}, "--reply needs a whole number from 0 to 5, not '6'"},
        BadArgs{"ChecksumOnLastFrame",
                {"--checksum-at", "512"},
                "--checksum-at needs a frame number from 1 to 511 (0: none), not '512'"},
        BadArgs{"NoZeros", {"--zeros", "0"}, "--zeros needs a whole number, 1 or more, not '0'"},
        BadArgs{"BadStep", {"--hang-up-at", "frame"}, "--hang-up-at needs a STEP, not 'frame'"},
        BadArgs{"SwitchWithValue", {"--paced=1"}, "--paced takes no value"},
        BadArgs{"Operand", {"--serve", "COM1"}, "unexpected argument 'COM1'"}),
    [](const auto& c) { return std::string(c.param.name); });

// Lines of the usage text must each be at most 79 columns wide.
TEST(DevsimOptionsTest, HelpFitsTheTerminal) {
    const std::string help = DevsimUsage();
    velstro::test::ExpectLinesWithin79Columns(help);
}

}  // namespace
}  // namespace velstro::sim
