#include "sim/pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <cerrno>
#include <cstring>

namespace velstro::sim {

namespace {

std::string Failed(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

std::optional<Pty> Pty::Create(std::string* error) {
    Pty pty;
    pty.master_.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!pty.master_.valid()) {
        *error = Failed("posix_openpt");
        return std::nullopt;
    }
    if (::grantpt(pty.master()) != 0 || ::unlockpt(pty.master()) != 0) {
        *error = Failed("grantpt/unlockpt");
        return std::nullopt;
    }
    char name[128];
    if (::ptsname_r(pty.master(), name, sizeof name) != 0) {
        *error = Failed("ptsname");
        return std::nullopt;
    }
    pty.slave_path_ = name;

    // Raw from the start: before the host configures its side, nothing may be
    // echoed back or translated (a CR in the erase report must stay a CR).
    termios mode{};
    if (::tcgetattr(pty.master(), &mode) != 0) {
        *error = Failed("tcgetattr");
        return std::nullopt;
    }
    ::cfmakeraw(&mode);
    if (::tcsetattr(pty.master(), TCSANOW, &mode) != 0) {
        *error = Failed("tcsetattr");
        return std::nullopt;
    }
    int flags = ::fcntl(pty.master(), F_GETFL);
    if (flags < 0 || ::fcntl(pty.master(), F_SETFL, flags | O_NONBLOCK) != 0) {
        *error = Failed("fcntl O_NONBLOCK");
        return std::nullopt;
    }
    pty.held_slave_.reset(::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!pty.held_slave_.valid()) {
        *error = Failed(name);
        return std::nullopt;
    }
    return pty;
}

}  // namespace velstro::sim
