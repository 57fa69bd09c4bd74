#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/port_names.h"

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

std::string ResolvePortName(const std::string& name) {
    int n = 0;
    if (name.find('/') != std::string::npos || !IsComName(name, &n)) return name;
    std::string folder = PortAliasDirectory(false);
    if (!folder.empty()) {
        std::string alias = folder + "/" + name;
        struct stat st {};
        if (::lstat(alias.c_str(), &st) == 0) return alias;
    }
    return "/dev/ttyS" + std::to_string(n - 1);
}

}  // namespace velstro::platform
