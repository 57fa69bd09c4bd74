#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velstro::platform {

// Who a process is, for the file permission check: its effective user and
// every group it has now (effective and supplementary).
struct Caller {
    uid_t uid = 0;
    std::vector<gid_t> groups;
    // Groups the user belongs to by the system's database, which a session
    // started before the user joined them does not have yet.
    std::vector<gid_t> databaseGroups;
};

// This process as the kernel checks it.
Caller ThisProcess();

// Whether a device node's owner, group and mode let `caller` open it for
// reading and writing, and, when not, who can.
struct NodeAccess {
    bool allowed = false;
    std::string owners;       // "root:dialout 0660"
    std::string onlyWho;      // when no group would help: "root", "root and the group root"
    std::string groupToJoin;  // a group whose members can open it, not root's own
    bool joinedButNotYetActive = false;  // in groupToJoin by the database, not in this session
};
NodeAccess JudgeNodeAccess(uid_t owner, gid_t group, mode_t mode, const Caller& caller);

// stat and judge; allowed when the node cannot be looked at (the open itself
// will then say why).
NodeAccess CheckNodeAccess(const std::string& path, const Caller& caller = ThisProcess());

// One phrase for a person about a node `access` does not allow: who can open
// it, or the group to join and how.
std::string DescribeDenied(const NodeAccess& access);

}  // namespace velstro::platform
