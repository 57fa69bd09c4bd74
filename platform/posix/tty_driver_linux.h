#pragma once

#include <optional>
#include <string>

// What the Linux tty driver tells and offers beyond termios.

namespace velstro::platform {

// True when another program made the port exclusive (TIOCEXCL). That keeps
// out every opener but root, so root must ask: the port is in use even when
// our open succeeded.
bool ExclusiveElsewhere(int fd);

// True when `path` leads to /dev/ptmx, the node (5, 2) whose every open makes
// a new pseudo-terminal.
bool IsPseudoTerminalMultiplexer(const std::string& path);

// Asks the port's driver to hand on each received byte at once
// (ASYNC_LOW_LATENCY): a USB adapter's latency timer drops from 16 ms to 1 ms.
// Returns the serial flags the port had, to be put back on close; nothing when
// the flag was already set or the driver has no such setting (pseudo-terminals)
// or refuses it. Nothing is reported either way.
std::optional<int> EnableLowLatency(int fd);

// Puts the low-latency flag back as it was in flags; failures are ignored (an
// unplugged adapter has nothing left to restore).
void RestoreLowLatency(int fd, int flags);

}  // namespace velstro::platform
