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

std::optional<RawPty> OpenRawPty(std::string* error) {
    RawPty pty;
    pty.master.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!pty.master.valid()) {
        *error = Failed("posix_openpt");
        return std::nullopt;
    }
    const int master = pty.master.get();
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        *error = Failed("grantpt/unlockpt");
        return std::nullopt;
    }
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0) {
        *error = Failed("ptsname");
        return std::nullopt;
    }
    pty.slavePath = name;
    termios mode{};
    if (::tcgetattr(master, &mode) != 0) {
        *error = Failed("tcgetattr");
        return std::nullopt;
    }
    ::cfmakeraw(&mode);
    if (::tcsetattr(master, TCSANOW, &mode) != 0) {
        *error = Failed("tcsetattr");
        return std::nullopt;
    }
    return pty;
}

std::optional<Pty> Pty::Create(std::string* error) {
    std::optional<RawPty> raw = OpenRawPty(error);
    if (!raw) return std::nullopt;
    Pty pty;
    pty.master_ = std::move(raw->master);
    pty.slavePath_ = std::move(raw->slavePath);
    int flags = ::fcntl(pty.master(), F_GETFL);
    if (flags < 0 || ::fcntl(pty.master(), F_SETFL, flags | O_NONBLOCK) != 0) {
        *error = Failed("fcntl O_NONBLOCK");
        return std::nullopt;
    }
    pty.heldSlave_.reset(
        ::open(pty.slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!pty.heldSlave_.valid()) {
        *error = Failed(pty.slavePath_.c_str());
        return std::nullopt;
    }
    return pty;
}

}  // namespace velstro::sim
