#include "platform/posix/own_terminal_linux.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace velstro::platform {

namespace {

// The controlling terminal's device number, from field 7 (tty_nr) of
// /proc/self/stat; 0 when there is none or /proc cannot be read.
dev_t ControllingTerminal() {
    std::ifstream stat("/proc/self/stat");
    std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks and parentheses itself.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    // After the name: state, ppid, pgrp, session, tty_nr.
    char state = 0;
    long ppid = 0;
    long pgrp = 0;
    long session = 0;
    unsigned long ttyNr = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld %ld %ld %lu", &state, &ppid, &pgrp, &session,
                    &ttyNr) != 5) {
        return 0;
    }
    // The kernel packs the number as minor bits 31-20 and 7-0, major bits 19-8.
    unsigned int major = static_cast<unsigned int>((ttyNr >> 8) & 0xfffu);
    unsigned int minor = static_cast<unsigned int>((ttyNr & 0xffu) | ((ttyNr >> 12) & 0xfff00u));
    return ttyNr == 0 ? 0 : makedev(major, minor);
}

bool CharDevice(int fd, dev_t& rdev) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    rdev = st.st_rdev;
    return true;
}

}  // namespace

bool IsOwnTerminalDevice(dev_t port) {
    // /dev/tty stands for whatever terminal controls the process.
    if (port == makedev(5, 0)) return true;
    dev_t controlling = ControllingTerminal();
    if (controlling != 0 && port == controlling) return true;
    // Without a controlling terminal (setsid, a service) the terminal the
    // person reads may still be one of the standard descriptors.
    for (int standard = 0; standard <= 2; ++standard) {
        dev_t other = 0;
        // A terminal only: /dev/null on standard input is no one's screen.
        if (CharDevice(standard, other) && ::isatty(standard) != 0 && other == port) return true;
    }
    return false;
}

bool IsOwnTerminal(int fd) {
    dev_t port = 0;
    if (!CharDevice(fd, port)) return false;
    // Without /proc: the session of a terminal is told only to processes it
    // controls.
    pid_t session = ::tcgetsid(fd);
    if (session >= 0 && session == ::getsid(0)) return true;
    return IsOwnTerminalDevice(port);
}

}  // namespace velstro::platform
