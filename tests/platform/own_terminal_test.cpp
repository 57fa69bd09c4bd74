// The program's own terminal given as the port: refused before anything is
// set or sent, so the user keeps the screen, the keyboard and Ctrl-C.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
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
using velstro::test::PtyPair;

struct Seen {
    OpenFailure failure = OpenFailure::kOther;
    std::string reason;
};

// Makes the terminal at path the controlling terminal of a new session.
bool ControlledBy(const std::string& path) {
    if (::setsid() < 0) return false;
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0 || ::ioctl(fd, TIOCSCTTY, 0) != 0) return false;
    ::close(fd);
    return true;
}

// Puts the terminal at path on one of descriptors 0-2.
bool OnStandard(const std::string& path, int standard) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    return fd >= 0 && ::dup2(fd, standard) == standard && ::close(fd) == 0;
}

// Opens the port in a child whose terminals setUp arranged.
Seen OpenInChild(const std::function<bool()>& setUp, const std::string& port) {
    auto seen = velstro::test::OpenInChild(setUp, port, "the child could not set up its terminal");
    return {seen.failure, seen.reason};
}

TEST(OwnTerminal, IsRefusedUntouched) {
    PtyPair ours;
    PtyPair other;
    ASSERT_TRUE(ours.master.valid() && other.master.valid());
    ASSERT_TRUE(ours.MakeTerminalLike() && other.MakeTerminalLike());
    const std::string& tty = ours.slavePath;
    // The shell that runs in the terminal keeps it open all along.
    velstro::platform::UniqueFd shell(::open(tty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(shell.valid());

    struct Case {
        const char* what;
        std::function<bool()> setUp;
        std::string port;
        OpenFailure failure;
    } cases[] = {
        {"our standard input", [&] { return OnStandard(tty, 0); }, tty, OpenFailure::kOwnTerminal},
        {"our standard error", [&] { return OnStandard(tty, 2); }, tty, OpenFailure::kOwnTerminal},
        {"our controlling terminal by its name", [&] { return ControlledBy(tty); }, tty,
         OpenFailure::kOwnTerminal},
        {"/dev/tty", [&] { return ControlledBy(tty); }, "/dev/tty", OpenFailure::kOwnTerminal},
        {"another terminal than the one we run in", [&] { return ControlledBy(tty); },
         other.slavePath, OpenFailure::kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string before = ours.SttyG();
        Seen seen = OpenInChild(c.setUp, c.port);
        EXPECT_EQ(seen.failure, c.failure) << "reason: " << seen.reason;
        if (c.failure == OpenFailure::kOwnTerminal) {
            EXPECT_EQ(seen.reason, c.port + " is this program's own terminal, not a device");
        }
        EXPECT_EQ(ours.SttyG(), before) << "expected the terminal's settings untouched";
        pollfd p{ours.master.get(), POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 0), 0) << "expected nothing written to the terminal";
        int exclusive = -1;
        ASSERT_EQ(::ioctl(ours.master.get(), TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 0) << "expected the terminal not made exclusive";
    }
}

}  // namespace
