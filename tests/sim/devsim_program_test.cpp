// velstro-devsim as a user runs it: a process, its first line, its exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/port_names.h"
#include "platform/posix/com_alias_linux.h"
#include "sim/protocol_bytes.h"
#include "tests/sim/test_host.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_runtime_dir.h"

namespace velstro::sim {
namespace {

using namespace std::chrono_literals;
using testing::TestHost;

// One run of velstro-devsim with its standard output and error collected,
// its XDG_RUNTIME_DIR the given folder, or unset.
class DevsimProcess : public test::ChildProcess {
  public:
    // Runs the binary named by VELSTRO_DEVSIM_PATH; an empty runtimeDir passes nullopt, which
    // leaves XDG_RUNTIME_DIR unset for the child.
    explicit DevsimProcess(const std::vector<std::string>& args, const std::string& runtimeDir = "")
        : ChildProcess(
              VELSTRO_DEVSIM_PATH, args, "", {},
              {{"XDG_RUNTIME_DIR",
                runtimeDir.empty() ? std::nullopt : std::optional<std::string>(runtimeDir)}}) {}

    // The first line of standard output, or empty after `timeout`.
    std::string ReadLine(std::chrono::milliseconds timeout = 5s) {
        std::string line;
        WaitForStdoutLine(line, timeout);
        return line;
    }

    // The killed-process test expects 128 plus the signal number for a run ended by a signal.
    int Wait(std::chrono::milliseconds timeout = 10s) { return ChildProcess::Wait(timeout); }
};

// Each test gets its own directory under /tmp, removed with everything in it on teardown.
class DevsimProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name into the array in place, so it must be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/velstro-devsim-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // An alias NAME lives at <runtime dir>/velstro/ports/NAME, with its owner file NAME.lock next
    // to it.
    std::string AliasPath(const std::string& name) const { return dir_ + "/velstro/ports/" + name; }

    std::string dir_;
};

TEST_F(DevsimProgramTest, OnceJobSavesTheImageAndSummarisesIt) {
    const std::string imagePath = dir_ + "/image.bin";
    DevsimProcess devsim({"--save", imagePath, "--summary", "--erase-ms", "10"});
    // The program prints the slave's path as its first line; everything after depends on it.
    const std::string slave = devsim.ReadLine();
    ASSERT_TRUE(slave.starts_with("/dev/"))
        << "expected the terminal's path first, came \"" << slave << "\"";

    std::vector<std::uint8_t> image(protocol::kFlashSize);
    // Bytes follow i*7 truncated to eight bits.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::uint8_t> loader = {1, 2, 3, 4};
    {
        TestHost host(slave);
        ASSERT_EQ(host.Play(loader, image).stoppedAt, "");
    }  // the host closes the port: a `once` run ends here

    EXPECT_EQ(devsim.Wait(), 0) << devsim.err();
    const std::string bytes = std::to_string(1 + 1 + 2 + 4 + 512 * protocol::kFrameSize);
    // Only the summary's fixed text is matched, up to "bytes ".
    EXPECT_NE(devsim.out().find("job 1: completed at after-last-frame, frames 512, sum errors 0, "
                                "bad frames 0, bytes "),
              std::string::npos)
        << "summary came as: " << devsim.out();
    std::ifstream saved(imagePath, std::ios::binary);
    std::vector<std::uint8_t> got{std::istreambuf_iterator<char>(saved), {}};
    // The file saved with --save must equal the image byte for byte.
    EXPECT_TRUE(got == image) << "the saved image differs (" << got.size() << " bytes)";
}

TEST_F(DevsimProgramTest, EverySignalThatEndsARunTakesTheAliasAlong) {
    // Owner-only access, as an XDG runtime directory has.
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    struct Case {
        const char* name;
        int signal;
    } cases[] = {
        {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};
    for (const auto& c : cases) {
        // A new process runs for each signal in the same directory, so each case also relies on
        // the previous run having removed its alias.
        DevsimProcess devsim({"--serve", "--as", "COM7"}, dir_);
        const std::string slave = devsim.ReadLine();
        // On failure the comma expression waits for the process before printing what it wrote to
        // standard error.
        ASSERT_FALSE(slave.empty())
            << c.name << ": no first line; errors: " << (devsim.Wait(), devsim.err());
        std::error_code ec;
        // The alias is a symbolic link to the slave path printed on the first line.
        EXPECT_EQ(std::filesystem::read_symlink(AliasPath("COM7"), ec).string(), slave) << c.name;

        devsim.Signal(c.signal);
        // A signalled serve run with no completed job exits 1.
        EXPECT_EQ(devsim.Wait(), 1) << c.name << ": no job ran, so the run did not succeed";
        EXPECT_NE(devsim.err().find("no job completed"), std::string::npos)
            << c.name << ": " << devsim.err();
        // The link and the owner file must both be removed, whichever signal ended the run.
        EXPECT_FALSE(std::filesystem::is_symlink(AliasPath("COM7")))
            << c.name << ": the alias must go";
        EXPECT_FALSE(std::filesystem::exists(AliasPath("COM7.lock")))
            << c.name << ": the owner file must go";
    }
}

TEST_F(DevsimProgramTest, LiveAliasIsNotTakenOver) {
    velstro::test::ScopedRuntimeDir runtime;
    const std::string alias = runtime.path() + "/velstro/ports/COM2";
    DevsimProcess first({"--serve", "--as", "COM2"}, runtime.path());
    const std::string slave = first.ReadLine();
    ASSERT_FALSE(slave.empty()) << first.Wait() << first.err();

    // A second run asking for the same alias is refused with exit 1; the message names the owning
    // process and the link's target.
    DevsimProcess second({"--as", "COM2"}, runtime.path());
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_NE(second.err().find("in use by process "), std::string::npos) << second.err();
    EXPECT_NE(second.err().find("(points to " + slave + ")"), std::string::npos) << second.err();
    EXPECT_EQ(std::filesystem::read_symlink(alias), slave);
    // The alias must still point at the first run's slave and be reported live.
    EXPECT_EQ(platform::FindComAlias("COM2").state, platform::ComAlias::State::kLive)
        << "the first run's alias must stay live";
}

// A simulator that is killed outright leaves its link behind; the lock it
// held goes with it.
TEST_F(DevsimProgramTest, KilledOwnersAliasIsStaleAndTakenOverByTheNextRun) {
    // Resolved here, in this process, as a job would.
    velstro::test::ScopedRuntimeDir runtime;
    const std::string alias = runtime.path() + "/velstro/ports/COM4";
    std::string killedSlave;
    {
        DevsimProcess killed({"--serve", "--as", "COM4"}, runtime.path());
        killedSlave = killed.ReadLine();
        ASSERT_FALSE(killedSlave.empty()) << killed.Wait() << killed.err();
        killed.Signal(SIGKILL);
        // SIGKILL is 9, so the exit status is 137.
        EXPECT_EQ(killed.Wait(), 128 + SIGKILL);
    }
    std::error_code ec;
    // The link remains, pointing at the slave of the killed process.
    ASSERT_EQ(std::filesystem::read_symlink(alias, ec).string(), killedSlave);
    EXPECT_EQ(platform::FindComAlias("COM4").state, platform::ComAlias::State::kStale);
    std::string refusal;
    // ResolvePortName refuses the stale alias with an empty result and gives the reason in
    // refusal.
    EXPECT_EQ(platform::ResolvePortName("COM4", &refusal), "") << "a stale alias is never followed";
    EXPECT_NE(refusal.find("stale alias"), std::string::npos) << refusal;

    DevsimProcess next({"--serve", "--as", "COM4"}, runtime.path());
    const std::string slave = next.ReadLine();
    ASSERT_FALSE(slave.empty()) << next.Wait() << next.err();
    // The next run replaces the link with its own slave, and the alias resolves again, to the
    // alias path itself.
    EXPECT_EQ(std::filesystem::read_symlink(alias, ec).string(), slave);
    EXPECT_EQ(platform::FindComAlias("COM4").state, platform::ComAlias::State::kLive);
    EXPECT_EQ(platform::ResolvePortName("COM4"), alias);
}

TEST_F(DevsimProgramTest, HangUpEndsTheRunWithAFailure) {
    DevsimProcess devsim({"--hang-up-at", "after-sync"});
    TestHost host(devsim.ReadLine());
    std::string where;
    // Boot with an empty loader fails at the step where the device hangs up.
    EXPECT_FALSE(host.Boot({}, &where));
    EXPECT_EQ(where, "after-sync");
    EXPECT_EQ(devsim.Wait(), 1);
    EXPECT_NE(devsim.err().find("hung up at after-sync"), std::string::npos) << devsim.err();
}

// A value out of range, 9 where 0 to 5 is allowed, is a usage error: exit 2, with the option named
// on standard error.
TEST_F(DevsimProgramTest, UsageErrorExitsWithTwo) {
    DevsimProcess devsim({"--reply", "9"});
    EXPECT_EQ(devsim.Wait(), 2);
    EXPECT_NE(devsim.err().find("reply"), std::string::npos) << devsim.err();
}

}  // namespace
}  // namespace velstro::sim
