#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/port_names.h"
#include "platform/posix/com_alias_linux.h"
#include "platform/posix/own_terminal_linux.h"

namespace velstro::platform {

std::string ResolvePortName(const std::string& name, std::string* refusal) {
    int n = 0;
    if (name.find('/') != std::string::npos || !IsComNameAnyCase(name, &n)) return name;
    const std::string com = "COM" + std::to_string(n);
    const ComAlias alias = FindComAlias(com);
    switch (alias.state) {
        case ComAlias::State::kLive:
            return alias.path;
        case ComAlias::State::kNone:
            break;
        case ComAlias::State::kStale:
            // Neither the link (its terminal number may belong to another
            // session by now) nor the built-in port (not the device the user
            // set this name up for).
            if (refusal != nullptr) {
                *refusal = com + " is a stale alias (" + alias.path +
                           (alias.target.empty() ? "" : " -> " + alias.target) +
                           "): the program that made it has ended, and its terminal may now be "
                           "another program's. Run velstro-devsim --as " +
                           com + " again, or give the device's path";
            }
            return {};
    }
    return "/dev/ttyS" + std::to_string(n - 1);
}

PortLook LookAtPort(const std::string& name) {
    PortLook look;
    look.path = ResolvePortName(name);
    struct stat st {};
    // stat follows links: a by-id name and its /dev node are one port.
    if (look.path.empty() || ::stat(look.path.c_str(), &st) != 0) return look;
    if (S_ISCHR(st.st_mode)) {
        // Two nodes of one device (a copy made with mknod) are one port too.
        look.identity =
            "device " + std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
        look.ownTerminal = IsOwnTerminalDevice(st.st_rdev);
    } else {
        look.identity = "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    }
    return look;
}

std::vector<ComNameInfo> ListComNames(int count) {
    std::vector<ComNameInfo> names;
    for (int n = 1; n <= count; ++n) {
        ComNameInfo info;
        info.name = "COM" + std::to_string(n);
        const ComAlias alias = FindComAlias(info.name);
        info.alias = alias.path;
        info.target = alias.target;
        switch (alias.state) {
            case ComAlias::State::kNone:
                info.source = ComNameInfo::Source::kBuiltIn;
                break;
            case ComAlias::State::kLive:
                info.source = ComNameInfo::Source::kAlias;
                break;
            case ComAlias::State::kStale:
                // Never followed, so never shown as if it led somewhere.
                info.source = ComNameInfo::Source::kStaleAlias;
                names.push_back(std::move(info));
                continue;
        }
        info.path = ResolvePortName(info.name);
        std::error_code ec;
        info.present = std::filesystem::exists(std::filesystem::path(info.path), ec);
        names.push_back(std::move(info));
    }
    return names;
}

}  // namespace velstro::platform
