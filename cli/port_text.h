#pragma once

#include <string>

namespace velstro::cli {

// The texts about ports that differ per OS: a device path or COMn through
// the user's alias on POSIX, the system's COM names on Windows.

// The help's text for --port and for --list-ports, one sentence each, laid
// out by the help.
std::string PortOptionHelp();
std::string ListPortsHelp();

}  // namespace velstro::cli
