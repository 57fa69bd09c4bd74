#pragma once

#include <string>

namespace velstro::platform {

// True for "COM1", "COM2", ... (upper case, n >= 1, no leading zero).
bool IsComName(const std::string& name, int* number = nullptr);

// People type COM names in any case, and Windows reads them so ("com10" is
// COM10): true for a COM name in any case, with its number.
bool IsComNameAnyCase(const std::string& name, int* number = nullptr);

// The user's alias for a COM name. An alias is live only while the program
// that made it holds an open-file lock (F_OFD_SETLK, write, whole file) on its
// owner file beside it, "<alias>.lock": the kernel drops that lock when the
// program ends, however it ends, so an alias can never outlive its maker
// unnoticed, and a reused process id cannot revive it.
struct ComAlias {
    enum class State {
        kNone,   // no alias (or no trusted alias folder)
        kLive,   // its owner runs: the alias may be followed
        kStale,  // its owner has ended: the link may lead to anyone's terminal
    };
    State state = State::kNone;
    std::string path;    // the alias in the user's folder, when there is one
    std::string target;  // where the link points, when it is a link
};
ComAlias FindComAlias(const std::string& comName);

// The owner file of an alias (see ComAlias).
std::string ComAliasOwnerFile(const std::string& aliasPath);

// The device path that a port name stands for: a path as given; "COMn" (in
// any case) the user's alias when it is live, /dev/ttyS<n-1> when there is
// none (on Windows the system's COMn); anything
// else unchanged. A stale alias is never followed, nor silently replaced by
// another device: the answer is empty, with the reason in `refusal` when given.
std::string ResolvePortName(const std::string& name, std::string* refusal = nullptr);

// What can be told of a port without opening it: opening a serial port can
// already raise its modem lines and reset the device behind it.
struct PortLook {
    // The same for every name of one port (a link, another spelling of the
    // path, an alias, a COM name in another case) and different between
    // ports; empty when the name leads to nothing that exists.
    std::string identity;
    // The port is this program's own terminal (POSIX; see IsOwnTerminal).
    bool ownTerminal = false;
    std::string path;  // the resolved name, for messages
};
PortLook LookAtPort(const std::string& name);

}  // namespace velstro::platform
