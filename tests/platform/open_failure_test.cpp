// Why a port could not be opened, and the line a person reads about it.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/open_failure_text.h"
#include "platform/serial_port.h"
#include "tests/platform/pty_pair.h"

namespace {

using velstro::platform::DescribeOpenFailure;
using velstro::platform::OpenFailure;
using velstro::platform::OpenResult;
using velstro::platform::OpenSerialPort;
using velstro::platform::UniqueFd;
using velstro::test::PtyPair;

struct Seen {
    OpenFailure failure = OpenFailure::kNone;
    std::string reason;
};

Seen Open(const std::string& path) {
    OpenResult r = OpenSerialPort(path);
    return {r.failure, DescribeOpenFailure(r)};
}

// Root opens any node whatever its mode: the open runs in a child that has
// given up root for the unprivileged "nobody" (65534), without groups.
Seen OpenAsNobody(const std::string& path) {
    if (::geteuid() != 0) return Open(path);
    int fds[2];
    if (::pipe(fds) != 0) return {OpenFailure::kOther, "pipe failed"};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(2);
        OpenResult r = OpenSerialPort(path);
        std::string out =
            std::to_string(static_cast<int>(r.failure)) + "\n" + DescribeOpenFailure(r);
        (void)!::write(fds[1], out.data(), out.size());
        _exit(0);
    }
    ::close(fds[1]);
    std::string got;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.find('\n') == std::string::npos) {
        return {OpenFailure::kOther, "the child could not give up root"};
    }
    return {static_cast<OpenFailure>(std::stoi(got)), got.substr(got.find('\n') + 1)};
}

TEST(OpenFailureReasons, EachCauseIsToldApartAndExplained) {
    PtyPair held;
    ASSERT_TRUE(held.master.valid());
    // Another program that takes the port the way we do (flock), as a
    // terminal program or a second velstro-cli would.
    UniqueFd holder(::open(held.slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(holder.valid());
    ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);

    // A program that holds the port with TIOCEXCL alone, which keeps out
    // everyone but root: root must still see it as taken.
    PtyPair exclusive;
    ASSERT_TRUE(exclusive.master.valid());
    UniqueFd exclusiveHolder(::open(exclusive.slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(exclusiveHolder.valid());
    ASSERT_EQ(::ioctl(exclusiveHolder.get(), TIOCEXCL), 0);
    const std::string exclusiveBefore = exclusive.SttyG();

    PtyPair closed;
    ASSERT_TRUE(closed.master.valid());
    ASSERT_EQ(::chmod(closed.slavePath.c_str(), 0600), 0);

    struct Case {
        const char* what;
        Seen seen;
        OpenFailure failure;
        std::vector<std::string> reasonHas;
    } cases[] = {
        {"a missing path",
         Open("/dev/ttyUSB-velstro-missing"),
         OpenFailure::kNoSuchPort,
         {"No such port: /dev/ttyUSB-velstro-missing"}},
        {"no name", Open(""), OpenFailure::kNoSuchPort, {"No port was chosen."}},
        {"a port held by another opener",
         Open(held.slavePath),
         OpenFailure::kBusy,
         {held.slavePath, "held by another program"}},
        {"a port another program made exclusive without a lock",
         Open(exclusive.slavePath),
         OpenFailure::kBusy,
         {exclusive.slavePath, "held by another program"}},
        {"a port without permission",
         OpenAsNobody(closed.slavePath),
         OpenFailure::kPermission,
         {"Permission denied on " + closed.slavePath, "sudo usermod -aG ", " $USER",
          "log in again"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.seen.failure, c.failure) << "for " << c.what << ": " << c.seen.reason;
        for (const auto& part : c.reasonHas) {
            EXPECT_NE(c.seen.reason.find(part), std::string::npos)
                << "for " << c.what << " expected '" << part << "' in: " << c.seen.reason;
        }
        EXPECT_EQ(c.seen.reason.find('\n'), std::string::npos)
            << "expected one line: " << c.seen.reason;
    }
    // The refusal leaves the other program's port as it had it.
    int stillExclusive = 0;
    ASSERT_EQ(::ioctl(exclusiveHolder.get(), TIOCGEXCL, &stillExclusive), 0);
    EXPECT_EQ(stillExclusive, 1) << "expected the holder's port still exclusive";
    EXPECT_EQ(exclusive.SttyG(), exclusiveBefore) << "expected its line settings untouched";
}

TEST(OpenFailureReasons, PermissionHintNamesTheGroupThatOwnsTheNode) {
    PtyPair pty;
    ASSERT_TRUE(pty.master.valid());
    // Arch names the group uucp: the hint follows the node, whatever it is.
    const group* uucp = ::getgrnam("uucp");
    if (uucp == nullptr ||
        ::chown(pty.slavePath.c_str(), static_cast<uid_t>(-1), uucp->gr_gid) != 0) {
        GTEST_SKIP() << "no group uucp, or the node cannot be given to it (needs root)";
    }
    OpenResult r;
    r.failure = OpenFailure::kPermission;
    r.path = pty.slavePath;
    EXPECT_NE(DescribeOpenFailure(r).find("usermod -aG uucp $USER"), std::string::npos)
        << "expected the group uucp in: " << DescribeOpenFailure(r);
}

TEST(OpenFailureReasons, SuccessHasNoReason) {
    PtyPair pty;
    ASSERT_TRUE(pty.master.valid());
    OpenResult r = OpenSerialPort(pty.slavePath);
    ASSERT_TRUE(r.port) << r.detail;
    EXPECT_EQ(DescribeOpenFailure(r), "");
}

}  // namespace
