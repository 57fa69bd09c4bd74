#pragma once

#include <string>
#include <vector>

namespace velstro::platform {

// True for "COM1", "COM2", ... (upper case, n >= 1, no leading zero).
bool IsComName(const std::string& name, int* number = nullptr);

// People type COM names in any case, and Windows reads them so ("com10" is
// COM10): true for a COM name in any case, with its number.
bool IsComNameAnyCase(const std::string& name, int* number = nullptr);

// The device path that a port name stands for: a path as given; "COMn" (in
// any case) on POSIX the user's live alias (see PortAlias), else
// /dev/ttyS<n-1>, on Windows the system's COMn; anything else unchanged. A
// stale alias is never followed, nor silently replaced by another device: the
// answer is empty, with the reason in `refusal` when given.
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

// Where one COM name leads on this machine, told without opening anything.
struct ComNameInfo {
    enum class Source {
        kBuiltIn,     // the system's own port of that number
        kAlias,       // the user's live alias (POSIX)
        kStaleAlias,  // an alias whose maker has ended: the name leads nowhere
    };
    std::string name{};  // "COM3"
    Source source = Source::kBuiltIn;
    std::string path{};   // what a job opens for the name; empty when it leads nowhere
    std::string alias{};  // the alias in the user's folder, when there is one
    // What the name stands for beyond `path`: an alias's link target on POSIX,
    // the system's device (\Device\Serial2) on Windows; empty when unknown.
    std::string target{};
    bool present = false;  // `path` leads to something that exists now
};

// COM1 to COM`count`, in order: the one answer that every listing of COM
// names shows, in text or JSON. Reads the system afresh on every call.
std::vector<ComNameInfo> ListComNames(int count);

}  // namespace velstro::platform
