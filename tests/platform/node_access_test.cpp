// Who may open a device node, and what a person is told when it is not them.
#include "platform/posix/node_access.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using velstro::platform::Caller;
using velstro::platform::DescribeDenied;
using velstro::platform::JudgeNodeAccess;
using velstro::platform::NodeAccess;

// JudgeNodeAccess gets an owner, a group, permission bits and a Caller. For each refusal,
// DescribeDenied must give the exact sentence. A group to join appears only when the group's own
// bits would let its members read and write the node.
TEST(NodeAccess, TheGroupIsNamedOnlyWhereItsMembersCouldOpenTheNode) {
    const group* dialout = ::getgrnam("dialout");
    // The table is built around the gid of dialout, so without that group there is nothing to
    // test.
    if (dialout == nullptr) GTEST_SKIP() << "no group dialout on this system";
    const gid_t d = dialout->gr_gid;
    const group* ttyGroup = ::getgrnam("tty");
    // Without a tty group, gid 5 is used, and the expected sentence then shows that number where a
    // group name would stand.
    const gid_t tty = ttyGroup != nullptr ? ttyGroup->gr_gid : 5;
    const std::string ttyName = ttyGroup != nullptr ? ttyGroup->gr_name : "5";
    const uid_t user = 4711;  // an unprivileged user with a group of its own
    const Caller outsider{user, {4711}, {4711}};
    const Caller member{user, {4711, d}, {4711, d}};
    // The second group list lacks dialout while the third has it; the expected text reports this
    // as a join made after the session began.
    const Caller notYet{user, {4711}, {4711, d}};  // joined, not logged in again
    const Caller root{0, {0}, {0}};

    // One row per node and caller; told is compared only when allowed is false.
    struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        Caller caller;
        bool allowed;
        std::string told;  // DescribeDenied, when not allowed
    } cases[] = {
        {"dialout's port, a user outside it", 0, d, 0660, outsider, false,
         "join the group dialout (sudo usermod -aG dialout $USER), then log in again (root:dialout "
         "0660)"},
        {"dialout's port, a member", 0, d, 0660, member, true, ""},
        {"dialout's port, a member since this session started", 0, d, 0660, notYet, false,
         "this user joined the group dialout after this session started: log in again "
         "(root:dialout 0660)"},
        {"root's alone", 0, 0, 0600, member, false, "only root can open it (root:root 0600)"},
        {"root's group may, but is no group to join", 0, 0, 0660, outsider, false,
         "only root and the group root can open it (root:root 0660)"},
        {"the group may only write (a terminal)", 0, tty, 0620, outsider, false,
         "only root can open it (root:" + ttyName + " 0620)"},
        {"another user's port", 4242, 4242, 0600, outsider, false,
         "only 4242 and root can open it (4242:4242 0600)"},
        {"the user's own port", user, 4711, 0600, outsider, true, ""},
        {"the user's own port, read-only for its owner", user, d, 0466, member, false,
         "only root and the group dialout can open it (4711:dialout 0466)"},
        {"open to everyone", 0, d, 0666, outsider, true, ""},
        {"root, whatever the mode", 0, 0, 0000, root, true, ""},
    };
    // The 0466 row relies on owner bits applying to the owner alone: user 4711 owns the node with
    // read only, so it is refused even though group and others have read and write.
    for (const auto& c : cases) {
        // S_IFCHR marks the mode as a character device, as a serial node is; the table itself
        // holds only permission bits.
        const NodeAccess access = JudgeNodeAccess(c.owner, c.group, S_IFCHR | c.mode, c.caller);
        EXPECT_EQ(access.allowed, c.allowed) << c.what;
        // Allowed rows carry an empty told, and that value is never compared.
        if (!c.allowed) {
            EXPECT_EQ(DescribeDenied(access), c.told) << c.what;
        }
    }
}

}  // namespace
