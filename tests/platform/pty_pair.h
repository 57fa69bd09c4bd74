#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <string>

#include "platform/unique_fd.h"

namespace velstro::test {

// A pseudo-terminal whose master side the test plays.
struct PtyPair {
    PtyPair() {
        master.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (!master.valid() || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return;
        slavePath = ::ptsname(master.get());
        termios tio{};
        if (::tcgetattr(master.get(), &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(master.get(), TCSANOW, &tio);
        }
    }
    platform::UniqueFd master;
    std::string slavePath;
};

}  // namespace velstro::test
