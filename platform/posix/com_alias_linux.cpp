// The user's COM aliases, found and made: both sides of one lock protocol,
// kept in one place.

#include "platform/posix/com_alias_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/port_alias.h"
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

// The link's target, or nothing when `path` is no link.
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

// The process id the owner wrote into its file, for a person's message only
// (the lock, not this number, says whether the owner runs).
std::string OwnerProcess(const std::string& ownerFile) {
    char buffer[32] = {};
    UniqueFd fd(::open(ownerFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    ssize_t n = fd.valid() ? ::read(fd.get(), buffer, sizeof buffer - 1) : -1;
    std::string text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

enum class Claim { kOurs, kTaken, kFailed };

// Locks the owner file the way HasLiveOwner tests it. The file may
// be removed by an owner that ends meanwhile, leaving us a lock on a file
// without a name: the lock counts only on the file that has the name now.
Claim ClaimOwnerFile(const std::string& ownerFile, UniqueFd* owner, std::string* error) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        UniqueFd fd(::open(ownerFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid()) {
            *error = ownerFile + ": " + std::strerror(errno);
            return Claim::kFailed;
        }
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd.get(), F_OFD_SETLK, &lock) != 0) {
            if (errno == EAGAIN || errno == EACCES) return Claim::kTaken;
            *error = ownerFile + ": " + std::strerror(errno);
            return Claim::kFailed;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd.get(), &held) == 0 && ::lstat(ownerFile.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            *owner = std::move(fd);
            return Claim::kOurs;
        }
    }
    *error = ownerFile + " keeps changing";
    return Claim::kFailed;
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

PortAlias::PortAlias(PortAlias&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      target_(std::exchange(other.target_, {})),
      owner_(std::move(other.owner_)) {}

PortAlias& PortAlias::operator=(PortAlias&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::exchange(other.path_, {});
        target_ = std::exchange(other.target_, {});
        owner_ = std::move(other.owner_);
    }
    return *this;
}

PortAlias::~PortAlias() {
    Remove();
}

bool PortAlias::Create(const std::string& comName, const std::string& target, std::string* error) {
    Remove();
    if (!IsComName(comName)) {
        *error = "\"" + comName + "\" is no COM name (COM1, COM2, ...)";
        return false;
    }
    const std::string folder = PortAliasDirectory(true);
    if (folder.empty()) {
        *error = "no private port alias folder can be made";
        return false;
    }
    const std::string path = folder + "/" + comName;
    const std::string ownerFile = ComAliasOwnerFile(path);

    UniqueFd owner;
    switch (ClaimOwnerFile(ownerFile, &owner, error)) {
        case Claim::kOurs:
            break;
        case Claim::kTaken: {
            const std::string current = ReadLink(path);
            const std::string pid = OwnerProcess(ownerFile);
            *error = path + " is in use" + (pid.empty() ? "" : " by process " + pid) +
                     (current.empty() ? "" : " (points to " + current + ")");
            return false;
        }
        case Claim::kFailed:
            return false;
    }
    // The number is for people reading the folder; the lock is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(owner.get(), 0) == 0) (void)!::write(owner.get(), pid.data(), pid.size());
    // Whatever is under the name now was left by an owner that has ended.
    // Made under a temporary name and renamed over: the name never dangles
    // half-made, and a stale link is replaced in one step.
    const std::string temporary = path + ".new." + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0 ||
        ::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = path + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        ::unlink(ownerFile.c_str());
        return false;
    }
    path_ = path;
    target_ = target;
    owner_ = std::move(owner);
    return true;
}

void PortAlias::Remove() {
    if (path_.empty()) return;
    // Only our own link goes, should a person have put another there; the
    // owner file goes while its lock is still held, so nobody claims it
    // between the two.
    if (ReadLink(path_) == target_) ::unlink(path_.c_str());
    ::unlink(ComAliasOwnerFile(path_).c_str());
    owner_.reset();
    path_.clear();
    target_.clear();
}

}  // namespace velstro::platform
