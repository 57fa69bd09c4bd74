/*
 * Decides whether this process may open a device node for reading and writing, and when it may
 * not, what would help. ThisProcess collects the effective user, the groups the session has now
 * and the groups the user database lists for the user. JudgeNodeAccess applies the mode bits to
 * that caller, and CheckNodeAccess stats a path before judging it. DescribeDenied turns a refusal
 * into one phrase for a person.
 */
#include "platform/posix/node_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace velstro::platform {

namespace {

// With no database entry the number itself stands in, e.g. uid 1001 gives "1001".
std::string UserName(uid_t uid) {
    if (const passwd* p = ::getpwuid(uid)) return p->pw_name;
    return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    if (const group* g = ::getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

bool Contains(const std::vector<gid_t>& groups, gid_t gid) {
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Read and write: the port is opened O_RDWR.
bool ReadWrite(mode_t mode, mode_t read, mode_t write) {
    return (mode & read) != 0 && (mode & write) != 0;
}

}  // namespace

Caller ThisProcess() {
    Caller caller;
    caller.uid = ::geteuid();
    caller.groups.push_back(::getegid());
    // The first call only counts the supplementary groups; the second may fill fewer slots, so
    // only the count it returns is kept.
    int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> more(static_cast<std::size_t>(count));
        count = ::getgroups(count, more.data());
        if (count > 0)
            caller.groups.insert(caller.groups.end(), more.begin(), more.begin() + count);
    }
    if (const passwd* p = ::getpwuid(caller.uid)) {
        int n = 64;
        std::vector<gid_t> listed(static_cast<std::size_t>(n));
        // When 64 slots are too few, getgrouplist fails and sets n to the size it needs, so one
        // retry with that size follows.
        if (::getgrouplist(p->pw_name, p->pw_gid, listed.data(), &n) < 0 && n > 64) {
            listed.resize(static_cast<std::size_t>(n));
            ::getgrouplist(p->pw_name, p->pw_gid, listed.data(), &n);
        }
        // A negative n keeps nothing.
        listed.resize(static_cast<std::size_t>(std::max(n, 0)));
        caller.databaseGroups = std::move(listed);
    }
    return caller;
}

NodeAccess JudgeNodeAccess(uid_t owner, gid_t group, mode_t mode, const Caller& caller) {
    NodeAccess access;
    char octal[8];
    // Only the permission bits are printed: a character node's mode 020660 gives "0660".
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
    access.owners = UserName(owner) + ":" + GroupName(group) + " " + octal;

    const bool ownerCan = ReadWrite(mode, S_IRUSR, S_IWUSR);
    const bool groupCan = ReadWrite(mode, S_IRGRP, S_IWGRP);
    const bool othersCan = ReadWrite(mode, S_IROTH, S_IWOTH);
    // The kernel's order: the owner's bits for the owner, else the group's
    // for its members, else the others'; root passes.
    if (caller.uid == 0) {
        access.allowed = true;
    } else if (caller.uid == owner) {
        access.allowed = ownerCan;
    } else if (Contains(caller.groups, group)) {
        access.allowed = groupCan;
    } else {
        access.allowed = othersCan;
    }
    if (access.allowed) return access;

    // Joining root's own group is no advice to give; a group is worth
    // joining only when its members could open the node.
    if (groupCan && group != 0 && !Contains(caller.groups, group)) {
        access.groupToJoin = GroupName(group);
        access.joinedButNotYetActive = Contains(caller.databaseGroups, group);
        return access;
    }
    std::string who = "root";
    // Example: root:root 0660 gives "root", then "root and the group root", since the owner is
    // root.
    if (ownerCan && owner != 0) who = UserName(owner) + " and root";
    if (groupCan) who += " and the group " + GroupName(group);
    access.onlyWho = who;
    return access;
}

NodeAccess CheckNodeAccess(const std::string& path, const Caller& caller) {
    struct stat st {};
    // The result is allowed with empty owners.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        NodeAccess unknown;
        unknown.allowed = true;
        return unknown;
    }
    return JudgeNodeAccess(st.st_uid, st.st_gid, st.st_mode, caller);
}

std::string DescribeDenied(const NodeAccess& access) {
    if (!access.groupToJoin.empty()) {
        const std::string& g = access.groupToJoin;
        if (access.joinedButNotYetActive) {
            return "this user joined the group " + g +
                   " after this session started: log in again (" + access.owners + ")";
        }
        return "join the group " + g + " (sudo usermod -aG " + g + " $USER), then log in again (" +
               access.owners + ")";
    }
    if (!access.onlyWho.empty())
        return "only " + access.onlyWho + " can open it (" + access.owners + ")";
    // Reached when neither advice is set, such as for an allowed access.
    return access.owners;
}

}  // namespace velstro::platform
