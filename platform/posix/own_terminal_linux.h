#pragma once

#include <sys/types.h>

namespace velstro::platform {

// True when the open descriptor fd is this program's own terminal: /dev/tty,
// the controlling terminal, or the device behind standard input, output or
// error. Such a "port" is the user's screen and keyboard: configuring it raw
// would stop Ctrl-C and the device's bytes would land on the screen. Only
// reads the system's state; fd is left as it was.
bool IsOwnTerminal(int fd);

// The same for a character device known by its number (st_rdev), for a
// port that is not opened: /dev/tty, the controlling terminal, or the device
// behind standard input, output or error.
bool IsOwnTerminalDevice(dev_t device);

}  // namespace velstro::platform
