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
#include "tests/platform/open_in_child.h"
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
    auto seen = velstro::test::OpenInChild(
        [] { return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0; },
        path, "the child could not give up root");
    return {seen.failure, seen.reason};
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

    // Root's alone: no group can help, so none is named.
    PtyPair closed;
    ASSERT_TRUE(closed.master.valid());
    ASSERT_EQ(::chown(closed.slavePath.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(closed.slavePath.c_str(), 0600), 0);
    // A group's: Debian's dialout, Arch's uucp; the hint follows the node.
    PtyPair dialout, uucp;
    ASSERT_TRUE(dialout.master.valid() && uucp.master.valid());
    for (auto [pty, name] : {std::pair{&dialout, "dialout"}, std::pair{&uucp, "uucp"}}) {
        const group* g = ::getgrnam(name);
        if (g == nullptr) GTEST_SKIP() << "no group " << name << " on this system";
        ASSERT_EQ(::chown(pty->slavePath.c_str(), 0, g->gr_gid), 0) << "needs root";
        ASSERT_EQ(::chmod(pty->slavePath.c_str(), 0660), 0);
    }

    struct Case {
        const char* what;
        Seen seen;
        OpenFailure failure;
        std::vector<std::string> reasonHas;
        std::vector<std::string> reasonLacks = {};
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
        {"a port only root may open",
         OpenAsNobody(closed.slavePath),
         OpenFailure::kPermission,
         {"Permission denied on " + closed.slavePath + ": only root can open it (root:root 0600)"},
         {"usermod", "group"}},
        {"a port of the group dialout",
         OpenAsNobody(dialout.slavePath),
         OpenFailure::kPermission,
         {"Permission denied on " + dialout.slavePath,
          "join the group dialout (sudo usermod -aG dialout $USER), then log in again",
          "(root:dialout 0660)"}},
        {"a port of the group uucp",
         OpenAsNobody(uucp.slavePath),
         OpenFailure::kPermission,
         {"sudo usermod -aG uucp $USER"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.seen.failure, c.failure) << "for " << c.what << ": " << c.seen.reason;
        for (const auto& part : c.reasonHas) {
            EXPECT_NE(c.seen.reason.find(part), std::string::npos)
                << "for " << c.what << " expected '" << part << "' in: " << c.seen.reason;
        }
        for (const auto& part : c.reasonLacks) {
            EXPECT_EQ(c.seen.reason.find(part), std::string::npos)
                << "for " << c.what << " expected no '" << part << "' in: " << c.seen.reason;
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

TEST(OpenFailureReasons, SuccessHasNoReason) {
    PtyPair pty;
    ASSERT_TRUE(pty.master.valid());
    OpenResult r = OpenSerialPort(pty.slavePath);
    ASSERT_TRUE(r.port) << r.detail;
    EXPECT_EQ(DescribeOpenFailure(r), "");
}

}  // namespace
