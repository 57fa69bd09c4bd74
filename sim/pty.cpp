#include "sim/pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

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
    // Set after our own open, so that only hosts are seen. Without the watch
    // the device still serves; only a killed host's exclusive mode stays.
    pty.hostNotices_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (pty.hostNotices_.valid() &&
        ::inotify_add_watch(pty.hostNotices_.get(), pty.slavePath_.c_str(),
                            IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        pty.hostNotices_.reset();
    }
    return pty;
}

Pty::HostsSeen Pty::TakeHostNotices() {
    bool allLeft = false;
    alignas(inotify_event) char notices[4096];
    ssize_t n = 0;
    while (hostNotices_.valid() && (n = ::read(hostNotices_.get(), notices, sizeof notices)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* notice = reinterpret_cast<const inotify_event*>(notices + at);
            if ((notice->mask & IN_OPEN) != 0) ++hostsOpen_;
            if ((notice->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) != 0) {
                hostsOpen_ = hostsOpen_ > 0 ? hostsOpen_ - 1 : 0;
                if (hostsOpen_ == 0) allLeft = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
        }
    }
    if (!allLeft) return HostsSeen::kNoChange;
    // The next host has the line now: its own mode and bytes are its own.
    if (hostsOpen_ > 0) return HostsSeen::kReplaced;
    // A host ends without clearing it when it is killed; our own descriptor
    // keeps the slave, and with it the mode, alive for the next host. What the
    // device said that the host did not read is not for the next one.
    if (heldSlave_.valid()) {
        ::ioctl(heldSlave_.get(), TIOCNXCL);
        ::tcflush(heldSlave_.get(), TCIFLUSH);
    }
    return HostsSeen::kAllLeft;
}

}  // namespace velstro::sim
