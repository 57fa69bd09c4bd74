/*
 * Checks that OpenFileForReading opens only regular files that this process may read, and that
 * each refusal gives a reason in words. Missing paths, empty names, folders, FIFOs and devices are
 * refused. OpensForNobody drops to user and group 65534 in a forked child when the test runs as
 * root, because root reads a file whatever its mode.
 */
#include "platform/file_access.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/engine_fixture.h"

namespace {

using velstro::platform::CloseFile;
using velstro::platform::FileLength;
using velstro::platform::OpenFileForReading;

// Opens as the unprivileged "nobody" when running as root (root reads any
// file whatever its mode); true when the open succeeded. A refusal must say
// "Permission denied".
bool OpensForNobody(const std::string& path) {
    // Without root the mode bits already apply to this process.
    if (::geteuid() != 0) {
        std::string reason;
        int fd = OpenFileForReading(path, reason);
        CloseFile(fd);
        EXPECT_TRUE(fd >= 0 || reason == "Permission denied") << "refused as: " << reason;
        return fd >= 0;
    }
    pid_t child = ::fork();
    if (child == 0) {
        // setgroups and setgid come while still root, and setuid comes last, since after it the
        // other calls would be refused; exit 2 means the switch failed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(2);
        std::string reason;
        if (OpenFileForReading(path, reason) >= 0) _exit(0);
        // The exit code carries the result: 0 for opened, 1 for refused as "Permission denied", 3
        // for any other reason.
        _exit(reason == "Permission denied" ? 1 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that dies by a signal or exits with 2 counts as not opened, with no failure reported
    // here.
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3)
        << "refused, but not as \"Permission denied\"";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileAccess, OnlyReadableRegularFilesOpen) {
    std::string file = velstro::test::WriteTempFile("readable.bin", {1, 2, 3});
    std::string fifo = ::testing::TempDir() + "/velstro-fifo-" + std::to_string(::getpid());
    // The process id in the name keeps parallel runs apart; if the name already exists, the test
    // stops here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string name;
        std::string path;
    } refused[] = {{"missing", "/nonexistent/h8s_user.bin"},
                   {"empty name", ""},
                   {"folder", ::testing::TempDir()},
                   {"FIFO (would block)", fifo},
                   {"device", "/dev/null"}};
    for (const auto& c : refused) {
        int fd = OpenFileForReading(c.path);
        EXPECT_EQ(fd, -1) << "a " << c.name << " must not open as a file";
        CloseFile(fd);
    }
    int fd = OpenFileForReading(file);
    ASSERT_GE(fd, 0);
    // FileLength reports the three bytes written above.
    EXPECT_EQ(FileLength(fd), 3);
    CloseFile(fd);
    ::unlink(fifo.c_str());
}

// A name that does not open says why, in words a person acts on.
TEST(FileAccess, RefusalSaysWhy) {
    std::string fifo = ::testing::TempDir() + "/velstro-fifo-why-" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {{"/nonexistent/h8s_user.bin", "No such file or directory"},
                 {::testing::TempDir(), "Is a directory"},
                 {fifo, "Not a regular file: a FIFO"},
                 {"/dev/null", "Not a regular file: a device"}};
    for (const auto& c : cases) {
        std::string reason;
        int fd = OpenFileForReading(c.path, reason);
        EXPECT_EQ(fd, -1) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        CloseFile(fd);
    }
    ::unlink(fifo.c_str());
}

TEST(FileAccess, UnreadableFileDoesNotOpen) {
    std::string file = velstro::test::WriteTempFile("unreadable.bin", {1, 2, 3});
    // Opening the file at 0644 first shows that the later refusal comes from mode 0000 alone.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_TRUE(OpensForNobody(file)) << "expected the readable file to open";
    ASSERT_EQ(::chmod(file.c_str(), 0000), 0);
    EXPECT_FALSE(OpensForNobody(file)) << "a file without read permission must not open";
}

}  // namespace
