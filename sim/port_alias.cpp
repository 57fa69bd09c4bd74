#include "sim/port_alias.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/port_names.h"

namespace velstro::sim {

namespace {

// The link's target, or nothing when `path` is no link.
std::string ReadLink(const std::string& path) {
    char buffer[4096];
    ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

PortAlias::PortAlias(PortAlias&& other) noexcept
    : path_(std::exchange(other.path_, {})), target_(std::exchange(other.target_, {})) {}

PortAlias& PortAlias::operator=(PortAlias&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::exchange(other.path_, {});
        target_ = std::exchange(other.target_, {});
    }
    return *this;
}

PortAlias::~PortAlias() {
    Remove();
}

bool PortAlias::Create(const std::string& com_name, const std::string& target, std::string* error) {
    Remove();
    if (!platform::IsComName(com_name)) {
        *error = "\"" + com_name + "\" is no COM name (COM1, COM2, ...)";
        return false;
    }
    const std::string folder = platform::PortAliasDirectory(true);
    if (folder.empty()) {
        *error = "no private port alias folder can be made";
        return false;
    }
    const std::string path = folder + "/" + com_name;

    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        const std::string current = ReadLink(path);
        const bool dangling = S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0;
        if (current != target && !dangling) {
            *error = path + " is in use" + (current.empty() ? "" : " (points to " + current + ")");
            return false;
        }
    }
    // Made under a temporary name and renamed over: the name never dangles
    // half-made, and a stale link is replaced in one step.
    const std::string temporary = path + ".new." + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0 ||
        ::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = path + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    path_ = path;
    target_ = target;
    return true;
}

void PortAlias::Remove() {
    if (path_.empty()) return;
    // Someone may have claimed the name since; only our own link goes.
    if (ReadLink(path_) == target_) ::unlink(path_.c_str());
    path_.clear();
    target_.clear();
}

}  // namespace velstro::sim
