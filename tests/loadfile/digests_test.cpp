// SHA-256 and CRC-32 against published vectors, and against the system's own
// tools over a whole flash image.
#include "loadfile/digests.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loadfile/load_image.h"
#include "tests/support/child_process.h"

namespace velstro::loadfile {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> BytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

struct Vector {
    const char* name;
    std::vector<std::uint8_t> message;
    const char* sha256;
    std::uint32_t crc32;
};

void PrintTo(const Vector& v, std::ostream* os) {
    *os << v.name;
}

class PublishedVector : public ::testing::TestWithParam<Vector> {};

TEST_P(PublishedVector, GivesThePublishedDigests) {
    const Vector& v = GetParam();
    EXPECT_EQ(Sha256Hex(v.message), v.sha256);
    EXPECT_EQ(Crc32(v.message), v.crc32)
        << std::hex << "expected 0x" << v.crc32 << ", got 0x" << Crc32(v.message);
}

// The SHA-256 values are FIPS 180's examples; the CRC-32 values zlib's.
INSTANTIATE_TEST_SUITE_P(
    Digests, PublishedVector,
    ::testing::Values(
        Vector{"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", 0},
        Vector{"abc", BytesOf("abc"),
               "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", 0x352441c2},
        // 448 bits: the padding no longer fits the block, which takes a second.
        Vector{"448 bits", BytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1", 0x171a3f5f},
        Vector{"million a", std::vector<std::uint8_t>(1000000, 'a'),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0", 0xdc25bfbc},
        Vector{"check string", BytesOf("123456789"),
               "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225", 0xcbf43926}));

// Messages of every length around a block's edge, each against the digest
// of a message one byte longer: a padding fault shows as two equal digests.
TEST(Sha256, EveryLengthAroundTheBlockEdgeDiffers) {
    std::vector<std::string> seen;
    for (std::size_t n = 50; n <= 130; ++n) {
        const std::string digest = Sha256Hex(std::vector<std::uint8_t>(n, 0x5A));
        ASSERT_EQ(digest.size(), 64u);
        for (const std::string& earlier : seen) ASSERT_NE(digest, earlier) << "length " << n;
        seen.push_back(digest);
    }
}

// A whole flash image, compared with sha256sum and with zlib's crc32 (run
// through Python), as a build pipeline would compute them.
class SystemTools : public ::testing::Test {
  protected:
    void SetUp() override {
        image.resize(kFlashSize);
        for (std::size_t i = 0; i < image.size(); ++i) {
            image[i] = static_cast<std::uint8_t>((i * 7 + (i >> 9)) & 0xFF);
        }
        path = (std::filesystem::temp_directory_path() /
                ("velstro-digest-" + std::to_string(::getpid()) + ".bin"))
                   .string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
    }
    void TearDown() override { std::remove(path.c_str()); }

    // The first word of the tool's output, or empty when it could not run.
    static std::string FirstWord(const std::string& program, const std::vector<std::string>& args) {
        if (program.empty()) return {};
        test::ChildProcess child(program, args);
        if (!child.started() || child.Wait(30s) != 0) return {};
        return child.out().substr(0, child.out().find_first_of(" \n"));
    }

    std::vector<std::uint8_t> image;
    std::string path;
};

TEST_F(SystemTools, Sha256MatchesSha256sum) {
    const std::string want = FirstWord(VELSTRO_SHA256SUM, {path});
    if (want.empty()) GTEST_SKIP() << "sha256sum is not installed (coreutils)";
    EXPECT_EQ(Sha256Hex(image), want);
}

TEST_F(SystemTools, Crc32MatchesZlib) {
    const std::string want = FirstWord(
        VELSTRO_PYTHON3,
        {"-c", "import sys, zlib; print(zlib.crc32(open(sys.argv[1], 'rb').read()))", path});
    if (want.empty()) GTEST_SKIP() << "python3 with zlib is not installed";
    EXPECT_EQ(std::to_string(Crc32(image)), want);
}

}  // namespace
}  // namespace velstro::loadfile
