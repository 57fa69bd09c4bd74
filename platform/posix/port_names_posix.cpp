#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/port_names.h"
#include "platform/posix/own_terminal_linux.h"
#include "platform/posix/port_alias_directory.h"
#include "platform/posix/unique_fd.h"

namespace velstro::platform {

namespace {

// A folder that only this user can change: ours, a real folder (no link), and
// closed to group and others.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool EnsurePrivateFolder(const std::string& path, bool create) {
    if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsPrivateFolder(path);
}

std::string ReadLink(const std::string& path) {
    char buffer[4096];
    ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Asks whether someone holds the owner's lock without taking it: a look from
// here (a listing, a resolving job) never makes a starting owner think the
// name is taken.
bool HasLiveOwner(const std::string& ownerFile) {
    UniqueFd fd(::open(ownerFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd.get(), F_OFD_GETLK, &lock) != 0) return false;
    return lock.l_type != F_UNLCK;
}

}  // namespace

std::string PortAliasDirectory(bool create) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime)) {
        base = std::string(runtime) + "/velstro";
    } else {
        base = "/tmp/velstro-" + std::to_string(::getuid());
    }
    if (!EnsurePrivateFolder(base, create)) return {};
    std::string ports = base + "/ports";
    if (!EnsurePrivateFolder(ports, create)) return {};
    return ports;
}

std::string ComAliasOwnerFile(const std::string& aliasPath) {
    return aliasPath + ".lock";
}

ComAlias FindComAlias(const std::string& comName) {
    ComAlias alias;
    if (!IsComName(comName)) return alias;
    const std::string folder = PortAliasDirectory(false);
    if (folder.empty()) return alias;
    const std::string path = folder + "/" + comName;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return alias;
    alias.path = path;
    alias.target = ReadLink(path);
    alias.state =
        HasLiveOwner(ComAliasOwnerFile(path)) ? ComAlias::State::kLive : ComAlias::State::kStale;
    return alias;
}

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

}  // namespace velstro::platform
