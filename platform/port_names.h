#pragma once

#include <string>

namespace velstro::platform {

// The folder that holds the user's port aliases: $XDG_RUNTIME_DIR/velstro/ports
// when XDG_RUNTIME_DIR is set, else /tmp/velstro-<uid>/ports. With create,
// missing folders are made with mode 0700. Returns an empty text when the
// folder (or one it lives in under /tmp) does not belong to this user or is
// open to others: an alias there could point anywhere.
std::string PortAliasDirectory(bool create);

// True for "COM1", "COM2", ... (upper case, n >= 1, no leading zero).
bool IsComName(const std::string& name, int* number = nullptr);

// The device path that a port name stands for: a path as given; "COMn" the
// user's alias when it exists, else /dev/ttyS<n-1>; anything else unchanged.
std::string ResolvePortName(const std::string& name);

}  // namespace velstro::platform
