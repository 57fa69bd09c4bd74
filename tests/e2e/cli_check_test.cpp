// velstro-cli --check: the files read as a job reads them, no port, and what
// would be sent told in text and JSON; every refusal with the job's own
// message and status 3.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loadfile/digests.h"
#include "loadfile/load_image.h"
#include "tests/support/child_process.h"

namespace {

using namespace std::chrono_literals;
using velstro::test::ChildProcess;
using Bytes = std::vector<std::uint8_t>;

// The build supplies the objcopy path. An empty path makes MakeLoadFile return false, and the srec
// and ihex cases are then skipped.
const std::string kObjcopy = VELSTRO_OBJCOPY;

// Eight lowercase hex digits, zero-padded; 0x1a2b gives "00001a2b", the form the CLI's CRC-32 text
// is compared with.
std::string Hex8(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

class CliCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/velstro-check-XXXXXX";
        // mkdtemp replaces the X's in tmpl itself, which is why folder is taken from tmpl
        // afterwards. TearDown removes the folder with an error_code, so a failed removal does not
        // throw.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        folder = tmpl;
        app.resize(40960);
        for (std::size_t i = 0; i < app.size(); ++i) {
            // The low 8 bits of i*13 + i/256; for example, i = 256 gives 3329 & 0xFF = 1. The
            // bytes vary along the file, so a shifted placement changes the digests.
            app[i] = static_cast<std::uint8_t>((i * 13 + (i >> 8)) & 0xFF);
        }
        Write("app.bin", app);
        // The format cases pass no -l, yet their output is expected to carry the SHA-256 of these
        // 4002 bytes.
        Write("h8s_user.bin", Bytes(4002, 0x5A));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void Write(const std::string& name, const Bytes& bytes) const {
        // The temporary stream is written and closed within this one statement.
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void WriteText(const std::string& name, const std::string& text) const {
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }

    // A load file of app.bin placed at `address`, written by the toolchain's
    // objcopy: false when there is none.
    bool MakeLoadFile(const std::string& format, std::uint32_t address, const std::string& name) {
        if (kObjcopy.empty()) return false;
        // objcopy reads app.bin as raw bytes and shifts its addresses from 0 to address, so the
        // load file places the app there.
        ChildProcess tool(
            kObjcopy, {"-I", "binary", "-O", format, "--change-addresses", std::to_string(address),
                       folder + "/app.bin", folder + "/" + name});
        // A tool that fails to start, or exits other than 0 within 30 s, counts the same as no
        // objcopy.
        return tool.started() && tool.Wait(30s) == 0;
    }

    int Check(const std::vector<std::string>& extra) {
        // "--check" always comes first; out and err are overwritten by each run. EXPECT rather
        // than ASSERT lets a failed start still reach Wait.
        std::vector<std::string> args = {"--check"};
        args.insert(args.end(), extra.begin(), extra.end());
        ChildProcess cli(VELSTRO_CLI_PATH, args, folder);
        EXPECT_TRUE(cli.started());
        const int status = cli.Wait(30s);
        out = cli.out();
        err = cli.err();
        return status;
    }

    // The flash image with app placed at address, 0xFF elsewhere.
    Bytes Flash(std::uint32_t address) const {
        // The image is expected to be 262,144 bytes, as the "filled" line states. Address plus
        // 40,960 must fit; for 0x30000 the app ends at 0x39fff, inside it.
        Bytes flash(velstro::loadfile::kFlashSize, 0xFF);
        std::copy(app.begin(), app.end(), flash.begin() + address);
        return flash;
    }

    std::string folder;
    Bytes app;
    std::string out;
    std::string err;
};

TEST_F(CliCheck, TellsSizeFormatRangesAndDigestsOfEveryFormat) {
    struct Case {
        const char* format;  // objcopy's name; empty: app.bin itself
        std::uint32_t address;
        const char* file;
        const char* shownFormat;
        const char* range;
    } cases[] = {
        {"", 0, "app.bin", "bin", "0x000000-0x009fff (40,960 bytes)"},
        {"srec", 0x100, "app.mot", "srec", "0x000100-0x00a0ff (40,960 bytes)"},
        {"ihex", 0x30000, "app.hex", "ihex", "0x030000-0x039fff (40,960 bytes)"},
    };
    for (const Case& c : cases) {
        // An empty format means app.bin itself, which needs no tool. A case without objcopy is
        // printed as skipped, not failed.
        if (*c.format != '\0' && !MakeLoadFile(c.format, c.address, c.file)) {
            std::printf("skipped %s: h8300-hms-objcopy is not installed (binutils-h8300-hms)\n",
                        c.file);
            continue;
        }
        ASSERT_EQ(Check({"-i", c.file}), 0) << c.file << ": " << err;
        const Bytes flash = Flash(c.address);
        const std::string size = std::to_string(std::filesystem::file_size(folder + "/" + c.file));
        EXPECT_NE(out.find(std::string(", ") + c.shownFormat + "\n"), std::string::npos)
            << c.file << ": expected format " << c.shownFormat << ", came:\n"
            << out;
        EXPECT_NE(out.find(std::string("ranges:   ") + c.range + "\n"), std::string::npos)
            << c.file << ": expected the range " << c.range << ", came:\n"
            << out;
        EXPECT_NE(out.find("filled:   40,960 of 262,144 bytes (0xFF elsewhere)"), std::string::npos)
            << out;
        // The digests cover the whole flash image with its 0xFF fill, not the file's bytes. So the
        // same app at 0, 0x100 or 0x30000 gives different digests.
        EXPECT_NE(out.find("CRC-32:   " + Hex8(velstro::loadfile::Crc32(flash))), std::string::npos)
            << c.file << ": expected CRC-32 " << Hex8(velstro::loadfile::Crc32(flash))
            << ", came:\n"
            << out;
        EXPECT_NE(out.find("SHA-256:  " + velstro::loadfile::Sha256Hex(flash)), std::string::npos)
            << c.file << ": expected SHA-256 " << velstro::loadfile::Sha256Hex(flash) << ", came:\n"
            << out;
        EXPECT_NE(out.find("SHA-256:  " + velstro::loadfile::Sha256Hex(Bytes(4002, 0x5A))),
                  std::string::npos)
            << "the loader's SHA-256, came:\n"
            << out;
    }
}

TEST_F(CliCheck, RefusesWhatAJobRefusesWithItsMessage) {
    WriteText("empty.bin", "");
    WriteText("bad.mot", "S1130000000102030405060708090A0B0C0D0E0F00\nS9030000FC\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
        const char* detail;
    } cases[] = {
        {"missing image",
         {"-i", "none.bin"},
         "Can not open file : Application Program",
         "none.bin: No such file or directory"},
        {"empty image",
         {"-i", "empty.bin"},
         "Can not open file : Application Program",
         "empty.bin: the file is empty"},
        {"bad record",
         {"-i", "bad.mot"},
         "Can not open file : Application Program",
         "bad.mot: line 1: "},
        {"missing loader",
         {"-i", "app.bin", "-l", "none-loader.bin"},
         "Loader file : Open error!",
         "none-loader.bin: No such file or directory"},
    };
    for (const Case& c : cases) {
        // Each refusal must end with status 3, the job's message and detail on standard error, and
        // nothing on standard output.
        EXPECT_EQ(Check(c.args), 3) << c.name << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos)
            << c.name << ": expected \"" << c.message << "\", came: " << err;
        EXPECT_NE(err.find(c.detail), std::string::npos)
            << c.name << ": expected \"" << c.detail << "\", came: " << err;
        EXPECT_EQ(out, "") << c.name << ": nothing is told of files that would not be sent";
    }
}

TEST_F(CliCheck, JsonTellsTheCheckThenTheResult) {
    ASSERT_EQ(Check({"-i", "app.bin", "--json"}), 0) << err;
    const Bytes flash = Flash(0);
    // The fields are matched as one unbroken text, so their order and the lack of blanks between
    // them are part of the expectation.
    const std::string want =
        "\"format\":\"bin\",\"ranges\":[{\"start\":0,\"length\":40960}],"
        "\"filled\":40960,\"crc32\":\"" +
        Hex8(velstro::loadfile::Crc32(flash)) + "\",\"sha256\":\"" +
        velstro::loadfile::Sha256Hex(flash) + "\"";
    EXPECT_NE(out.find(want), std::string::npos) << "expected " << want << "\ncame:\n" << out;
    EXPECT_NE(out.find("\"event\":\"result\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"exit_status\":0"), std::string::npos) << out;

    // A second run in the same test; out and err now hold only its output.
    EXPECT_EQ(Check({"-i", "none.bin", "--json"}), 3);
    EXPECT_NE(out.find("\"detail\":\"none.bin: No such file or directory\""), std::string::npos)
        << out;
    EXPECT_NE(out.find("\"exit_status\":3,\"outcome\":\"failed\""), std::string::npos) << out;
}

}  // namespace
