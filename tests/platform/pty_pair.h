#pragma once

#include <termios.h>

#include <cstdio>
#include <string>

#include "platform/unique_fd.h"
#include "sim/pty.h"

namespace velstro::test {

// A pseudo-terminal whose master side the test plays.
struct PtyPair {
    PtyPair() {
        std::string error;
        if (std::optional<sim::RawPty> pty = sim::OpenRawPty(&error)) {
            master = std::move(pty->master);
            slavePath = std::move(pty->slavePath);
        }
    }

    // Gives the line the settings of a person's terminal (9600 bit/s, line by
    // line, echo, Ctrl-C, XON/XOFF, CR/LF translation), far from the device's
    // line, so that whether they come back shows.
    bool MakeTerminalLike() const {
        termios tio{};
        if (::tcgetattr(master.get(), &tio) != 0) return false;
        tio.c_iflag |= ICRNL | IXON;
        tio.c_oflag |= OPOST | ONLCR;
        tio.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        return ::tcsetattr(master.get(), TCSANOW, &tio) == 0;
    }

    // The line's settings as `stty -g` prints them. Read through the master
    // side: it works while the port is exclusive or refused.
    std::string SttyG() const {
        termios tio{};
        if (::tcgetattr(master.get(), &tio) != 0) return "(unreadable)";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%x:%x:%x:%x", tio.c_iflag, tio.c_oflag, tio.c_cflag,
                      tio.c_lflag);
        std::string out = buf;
        for (cc_t c : tio.c_cc) {
            std::snprintf(buf, sizeof buf, ":%x", c);
            out += buf;
        }
        return out;
    }

    platform::UniqueFd master;
    std::string slavePath;
};

}  // namespace velstro::test
