// The images of real load files, compared byte for byte with srec_cat's: a
// small H8S program built here with the H8/300 toolchain and written out by
// objcopy in every form, and hand-made files of the shapes tools rarely write.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loadfile/load_image.h"
#include "tests/loadfile/record_text.h"
#include "tests/support/child_process.h"

namespace velstro::loadfile {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::FirstDifference;
using test::Ihex;
using test::Join;
using test::LowerHex;
using test::Srec;

// The three tool paths come from build definitions, and all three must be executable for any test
// here to run.
const std::string kGcc = VELSTRO_H8300_GCC;
const std::string kObjcopy = VELSTRO_H8300_OBJCOPY;
const std::string kSrecCat = VELSTRO_SREC_CAT;
// Pointers to the strings above, so ToolsPresent checks the very paths that the tests run.
const std::vector<const std::string*> kTools = {&kGcc, &kObjcopy, &kSrecCat};

// access with X_OK asks whether this process may execute each path; a single missing tool makes
// the answer false.
bool ToolsPresent() {
    return std::all_of(kTools.begin(), kTools.end(),
                       [](const std::string* tool) { return ::access(tool->c_str(), X_OK) == 0; });
}

// A program with its vector table at 0, code and constants from 0x100, the
// initial values of its variables after the code, and a block far above the
// rest: a gap of over 128 KiB, addresses past 64 KiB.
constexpr const char* kProgram = R"(
void start(void);
void (*const vectors[])(void) __attribute__((section(".vects"))) = {start, start, start, start};
static const unsigned char table[] = {1, 2, 3, 4, 5, 6, 7, 8, 0xff, 0, 0x53, 0x30};
const unsigned char config[] __attribute__((section(".config"))) = "velstro test block";
unsigned char counter = 7;
volatile unsigned char out;
void start(void) {
    unsigned i;
    for (;;)
        for (i = 0; i < sizeof table; ++i) out = table[i] + counter + config[i];
}
)";

// The old COFF linker cannot take the 8-character name ".vectors" as input
// section, hence ".vects".
constexpr const char* kLinkerScript = R"(
OUTPUT_FORMAT("coff-h8300")
OUTPUT_ARCH(h8300s)
ENTRY("_start")
MEMORY {
    rom : o = 0x000000, l = 0x40000
    ram : o = 0xffb000, l = 0x4000
}
SECTIONS {
    .vectors 0 : { *(.vects) } > rom
    .text 0x100 : { *(.text) *(.rodata) _etext = . ; } > rom
    .data : AT (_etext) { *(.data) } > ram
    .bss : { *(.bss) *(COMMON) } > ram
    .config 0x21000 : { *(.config) } > rom
}
)";
// Must agree with the .config address in kLinkerScript and the string in kProgram, because
// ExpectProgramIn looks for this text at this address.
constexpr std::uint32_t kConfigAddress = 0x21000;
constexpr const char* kConfigText = "velstro test block";

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a file that does not open gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement, before any tool
    // reads the file.
    std::ofstream(path, std::ios::binary) << text;
}

// Runs a tool to its end; a failure names the command and its complaint.
::testing::AssertionResult RunTool(const std::string& program, const std::vector<std::string>& args,
                                   const std::filesystem::path& dir, std::string* out = nullptr) {
    velstro::test::ChildProcess child(program, args, dir.string());
    // Waits up to 60 seconds; any status other than 0 counts as failure.
    const int status = child.Wait(60s);
    // The output is handed back even when the tool fails.
    if (out) *out = child.out();
    if (status == 0) return ::testing::AssertionSuccess();
    std::string command = program;
    for (const std::string& a : args) command += " " + a;
    return ::testing::AssertionFailure()
           << command << ": expected exit status 0, came " << status << ": " << child.err();
}

// Builds the program once for the whole suite in a shared temporary folder; SetUp then skips or
// fails each test according to what that build achieved.
class ToolchainTest : public ::testing::Test {
  protected:
    // Nothing fails here: missing tools, a folder that cannot be made or a failed build leave dir_
    // empty or built_ false, and SetUp reports that for each test.
    static void SetUpTestSuite() {
        if (!ToolsPresent()) return;
        // mkdtemp replaces the trailing XXXXXX in place, so the name must be a writable array.
        char dir[] = "/tmp/velstro-loadfile-XXXXXX";
        if (::mkdtemp(dir) == nullptr) return;
        dir_ = dir;
        WriteFile(dir_ / "prog.c", kProgram);
        WriteFile(dir_ / "rom.ld", kLinkerScript);
        // The compiler runs inside dir_, so the relative names prog.c, rom.ld and prog.coff all
        // resolve there.
        built_ = RunTool(
            kGcc, {"-ms", "-O2", "-nostdlib", "-T", "rom.ld", "prog.c", "-o", "prog.coff"}, dir_);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing at the end of the suite.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    void SetUp() override {
        // Checked again for each test, because the suite setup returns quietly when the tools are
        // missing.
        if (!ToolsPresent()) {
            GTEST_SKIP() << "h8300-hms-gcc, h8300-hms-objcopy or srec_cat is not installed "
                            "(scripts/install-deps.sh installs them)";
        }
        ASSERT_FALSE(dir_.empty()) << "no temporary folder";
        // When the build failed, built_ carries the compiler's command and its complaint.
        ASSERT_TRUE(built_);
    }

    // The program written out by objcopy with the given options.
    static Bytes Objcopy(const std::vector<std::string>& options, const std::string& name) {
        std::vector<std::string> args = options;
        // objcopy takes the input file, then the output file: prog.coff is the built program, and
        // name is the file it writes into dir_.
        args.insert(args.end(), {"prog.coff", name});
        // EXPECT rather than ASSERT because the function returns a value; on failure the caller
        // reads whatever file is there.
        EXPECT_TRUE(RunTool(kObjcopy, args, dir_));
        return ReadFile(dir_ / name);
    }

    // srec_cat's image of a file: 0xFF where the file gives no byte.
    static Bytes SrecCatImage(const std::string& name, const std::string& formatFlag) {
        std::vector<std::string> args = {name};
        // An empty flag passes no format option, for files that srec_cat reads without one.
        if (!formatFlag.empty()) args.push_back(formatFlag);
        // Fills every byte in [0, 0x40000) that the file does not give with 0xFF, and writes the
        // image as raw bytes to standard output.
        args.insert(args.end(), {"-fill", "0xFF", "0", "0x40000", "-o", "-", "-binary"});
        std::string out;
        EXPECT_TRUE(RunTool(kSrecCat, args, dir_, &out));
        return Bytes(out.begin(), out.end());
    }

    // Set once by SetUpTestSuite; it stays empty when no temporary folder was made.
    static inline std::filesystem::path dir_;
    // Starts as a failure, so tests run only after a build that has completed.
    static inline ::testing::AssertionResult built_ = ::testing::AssertionFailure();
};

// Checks two places that the linker script fixes: the .config text at 0x21000, and the first
// vector, which holds start's address 0x100 as four big-endian bytes.
void ExpectProgramIn(const Bytes& image) {
    // The size is checked first, so the slices below stay inside the image.
    ASSERT_GE(image.size(), kConfigAddress + std::strlen(kConfigText));
    EXPECT_EQ(std::string(image.begin() + kConfigAddress,
                          image.begin() + kConfigAddress + std::strlen(kConfigText)),
              kConfigText);
    // The reset vector points at the code.
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), (Bytes{0x00, 0x00, 0x01, 0x00}));
}

// One objcopy output form: its options, the srec_cat flag that reads that form back, and the
// format LoadImage must detect.
struct ObjcopyCase {
    std::string name;
    std::vector<std::string> options;
    std::string srecCatFlag;
    Format format;
};

// Names each case in gtest messages instead of dumping its fields.
void PrintTo(const ObjcopyCase& c, std::ostream* os) {
    *os << c.name;
}

class ObjcopyOutput : public ToolchainTest, public ::testing::WithParamInterface<ObjcopyCase> {};

TEST_P(ObjcopyOutput, ImageEqualsSrecCats) {
    const ObjcopyCase& c = GetParam();
    const std::string file = c.name + ".load";
    const Bytes contents = Objcopy(c.options, file);
    // Format::kAuto makes LoadImage detect the form by itself, and the check after the next one
    // tests what it chose.
    const LoadResult result = LoadImage(contents, Format::kAuto);
    ASSERT_TRUE(result.ok) << ErrorLine(file, result);
    // Compared through FormatName, so a mismatch prints readable names.
    EXPECT_EQ(FormatName(result.format), FormatName(c.format));
    const Bytes want = SrecCatImage(file, c.srecCatFlag);
    // The images are compared whole; FirstDifference turns a failure into a single offset and two
    // byte values.
    EXPECT_TRUE(result.image == want) << "first difference " << FirstDifference(want, result.image);
    ExpectProgramIn(result.image);
}

// --srec-forceS3 writes 4-byte addresses and --srec-len=5 splits the data into very short records;
// the last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    H8S, ObjcopyOutput,
    ::testing::Values(ObjcopyCase{"Srec", {"-O", "srec"}, "", Format::kSrec},
                      ObjcopyCase{"SrecS3", {"-O", "srec", "--srec-forceS3"}, "", Format::kSrec},
                      ObjcopyCase{
                          "SrecShortRecords", {"-O", "srec", "--srec-len=5"}, "", Format::kSrec},
                      ObjcopyCase{"Ihex", {"-O", "ihex"}, "-intel", Format::kIhex}),
    [](const auto& c) { return c.param.name; });

// A raw binary passes as it stands; srec_cat reads it as the bytes from 0 and
// erased flash after them, and so does the engine's length rule.
TEST_F(ToolchainTest, BinaryPassesUnchangedAndMatchesTheLoadFiles) {
    // --gap-fill 0xff fills the holes between sections with 0xFF, so the file is one run of bytes
    // that starts at address 0.
    const Bytes binary = Objcopy({"-O", "binary", "--gap-fill", "0xff"}, "prog.bin");
    const LoadResult result = LoadImage(binary, Format::kAuto);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.format, Format::kBinary);
    // Binary input passes through unchanged and is not padded to the flash size.
    EXPECT_TRUE(result.image == binary) << FirstDifference(binary, result.image);

    Bytes padded = binary;
    // Checked before the resize, which would otherwise cut a longer binary short.
    ASSERT_LE(padded.size(), kFlashSize);
    padded.resize(kFlashSize, kErased);
    const Bytes viaSrecCat = SrecCatImage("prog.bin", "-binary");
    EXPECT_TRUE(padded == viaSrecCat) << FirstDifference(viaSrecCat, padded);

    // The same program as S-records must load to the padded binary, which ties the record path to
    // the raw bytes.
    const LoadResult fromSrec = LoadImage(Objcopy({"-O", "srec"}, "prog.srec"), Format::kAuto);
    ASSERT_TRUE(fromSrec.ok) << ErrorLine("prog.srec", fromSrec);
    EXPECT_TRUE(fromSrec.image == padded) << FirstDifference(padded, fromSrec.image);
    ExpectProgramIn(padded);
}

// srec_cat's own load files of the program: its plain command writes a count
// record last and no start record; a DOS editor adds its end-of-file mark.
struct SrecCatCase {
    std::string name;
    std::vector<std::string> output = {};  // after "-o file"
    std::vector<std::string> input = {};   // after "prog.bin -binary"
    std::string tail = {};                 // appended to the file as written
};

void PrintTo(const SrecCatCase& c, std::ostream* os) {
    *os << c.name;
}

class SrecCatOutput : public ToolchainTest, public ::testing::WithParamInterface<SrecCatCase> {};

TEST_P(SrecCatOutput, ReadsAsTheBinary) {
    const SrecCatCase& c = GetParam();
    // The expected image is objcopy's binary padded as in the test above; srec_cat converts that
    // binary rather than the COFF file, so every case must read back exactly these bytes.
    Bytes want = Objcopy({"-O", "binary", "--gap-fill", "0xff"}, "prog.bin");
    ASSERT_LE(want.size(), kFlashSize);
    want.resize(kFlashSize, kErased);
    const std::string file = c.name + ".load";
    // srec_cat takes input options after the input file and its format, and output options after
    // -o and its file.
    std::vector<std::string> args = {"prog.bin", "-binary"};
    args.insert(args.end(), c.input.begin(), c.input.end());
    args.insert(args.end(), {"-o", file});
    args.insert(args.end(), c.output.begin(), c.output.end());
    ASSERT_TRUE(RunTool(kSrecCat, args, dir_));
    Bytes contents = ReadFile(dir_ / file);
    // The tail is appended after srec_cat has written the file, so the loader must also accept the
    // 0x1A byte and the blank lines that follow the last record.
    contents.insert(contents.end(), c.tail.begin(), c.tail.end());
    const LoadResult result = LoadImage(contents, Format::kAuto);
    ASSERT_TRUE(result.ok) << ErrorLine(file, result);
    EXPECT_TRUE(result.image == want) << "first difference " << FirstDifference(want, result.image);
}

// -address-length picks 3- or 4-byte addresses, -execution-start-address adds a start record, and
// the tails add a DOS end-of-file byte with or without blank lines after it.
INSTANTIATE_TEST_SUITE_P(
    Commands, SrecCatOutput,
    ::testing::Values(
        SrecCatCase{.name = "Motorola", .output = {"-motorola"}},
        SrecCatCase{.name = "Motorola24BitAddresses", .output = {"-motorola", "-address-length=3"}},
        SrecCatCase{.name = "Motorola32BitAddresses", .output = {"-motorola", "-address-length=4"}},
        SrecCatCase{.name = "MotorolaWithStartAddress",
                    .output = {"-motorola"},
                    .input = {"-execution-start-address=0x100"}},
        SrecCatCase{.name = "MotorolaCrLfAndDosEnd",
                    .output = {"-motorola", "-line-termination=crlf"},
                    .tail = "\x1A"},
        SrecCatCase{
            .name = "MotorolaDosEndAndBlankLines", .output = {"-motorola"}, .tail = "\x1A\r\n\r\n"},
        SrecCatCase{.name = "IntelCrLfAndDosEnd",
                    .output = {"-intel", "-line-termination=crlf"},
                    .tail = "\x1A"}),
    [](const auto& c) { return c.param.name; });

// A file text made here rather than by a tool, with the srec_cat flag that reads it.
struct HandMadeCase {
    std::string name;
    std::string text;
    std::string srecCatFlag;
};

void PrintTo(const HandMadeCase& c, std::ostream* os) {
    *os << c.name;
}

class HandMade : public ToolchainTest, public ::testing::WithParamInterface<HandMadeCase> {};

TEST_P(HandMade, ImageEqualsSrecCats) {
    const HandMadeCase& c = GetParam();
    const std::string file = c.name + ".load";
    // Written to dir_ only for srec_cat; LoadImage gets the same text from memory.
    WriteFile(dir_ / file, c.text);
    const LoadResult result = LoadImage(test::ToBytes(c.text), Format::kAuto);
    ASSERT_TRUE(result.ok) << ErrorLine(file, result);
    const Bytes want = SrecCatImage(file, c.srecCatFlag);
    EXPECT_TRUE(result.image == want) << "first difference " << FirstDifference(want, result.image);
}

std::vector<HandMadeCase> HandMadeCases() {
    // Thirty-two bytes 0xA0 to 0xBF, all distinct, so a misplaced byte shows up in
    // FirstDifference.
    Bytes block(32);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0xA0 + i);
    // Records come out of address order on purpose. The 0x2010 record repeats block bytes 0xB0 and
    // 0xB1 at their own addresses. Ihex type 4 sets the upper 16 address bits, so 0x0003 puts a
    // block at 0x3FFE0, which ends at 0x40000. Segment 0x1000 gives base 0x10000, so offset 0xFFF0
    // starts at 0x1FFF0 and the block runs past offset 0xFFFF; the last case crosses 0x10000 with
    // no extended record at all.
    return {
        {"SrecGapsUnordered",
         Join({Srec(0, 0, {'h'}), Srec(2, 0x030000, block), Srec(1, 0x0000, {0, 0, 1, 0}),
               Srec(2, 0x010000, block), Srec(1, 0x0100, {0x54, 0x70}), Srec(5, 4),
               Srec(9, 0x0100)}),
         ""},
        {"Srec32BitAddresses",
         Join({Srec(3, 0x0003FFE0, block), Srec(3, 0x00000000, {0, 0, 1, 0}),
               Srec(3, 0x00012345, {1, 2, 3}), Srec(7, 0x00000100)},
              "\r\n"),
         ""},
        {"SrecLowerCaseOverlapping",
         LowerHex(Join({Srec(1, 0x2000, block), Srec(1, 0x2010, {0xB0, 0xB1}), Srec(9, 0)})), ""},
        {"IhexLinearUnordered",
         Join({Ihex(4, 0, {0x00, 0x03}), Ihex(0, 0xFFE0, block), Ihex(4, 0, {0x00, 0x00}),
               Ihex(0, 0x0000, {0, 0, 1, 0}), Ihex(4, 0, {0x00, 0x01}), Ihex(0, 0x8000, block),
               Ihex(5, 0, {0, 0, 1, 0}), Ihex(1, 0)}),
         "-intel"},
        {"IhexSegmentsWrapAndCrLf",
         LowerHex(Join({Ihex(2, 0, {0x10, 0x00}), Ihex(0, 0xFFF0, block), Ihex(2, 0, {0x30, 0x00}),
                        Ihex(0, 0x0010, block), Ihex(1, 0)},
                       "\r\n")),
         "-intel"},
        {"IhexRunsOnPast64KiB", Join({Ihex(0, 0xFFF0, block), Ihex(1, 0)}), "-intel"},
    };
}

// ValuesIn calls HandMadeCases when the tests are registered, before any fixture exists.
INSTANTIATE_TEST_SUITE_P(Files, HandMade, ::testing::ValuesIn(HandMadeCases()),
                         [](const auto& c) { return c.param.name; });

}  // namespace
}  // namespace velstro::loadfile
