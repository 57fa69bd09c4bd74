#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/open_failure_text.h"
#include "platform/serial_port.h"

namespace velstro::test {

// What an open came to, as a person is told it.
struct SeenOpen {
    platform::OpenFailure failure = platform::OpenFailure::kNone;
    std::string reason;
};

// Opens the port in a forked child after setUp has changed what the child
// is (its terminals, its user), so that the test process stays as it was.
// setUpFailure is the reason given when setUp returns false.
inline SeenOpen OpenInChild(const std::function<bool()>& setUp, const std::string& port,
                            const std::string& setUpFailure) {
    int fds[2];
    if (::pipe(fds) != 0) return {platform::OpenFailure::kOther, "pipe failed"};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (!setUp()) _exit(2);
        std::string out;
        {
            platform::OpenResult r = platform::OpenSerialPort(port);
            out = std::to_string(static_cast<int>(r.failure)) + "\n" +
                  platform::DescribeOpenFailure(r);
        }
        (void)!::write(fds[1], out.data(), out.size());
        _exit(0);
    }
    ::close(fds[1]);
    std::string got;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) {
        got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.find('\n') == std::string::npos) {
        return {platform::OpenFailure::kOther, setUpFailure};
    }
    return {static_cast<platform::OpenFailure>(std::stoi(got)), got.substr(got.find('\n') + 1)};
}

}  // namespace velstro::test
