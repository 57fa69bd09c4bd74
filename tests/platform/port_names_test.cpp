/*
 * Tests how COMn names map onto POSIX ports. IsComName accepts only "COM" followed by a positive
 * number without a leading zero. ResolvePortName and FindComAlias follow a link in the alias
 * folder only while its owner file is locked: a link without a locked owner is refused as stale,
 * and a name with no link maps to /dev/ttyS(n-1). AliasTest points XDG_RUNTIME_DIR at a fresh
 * temporary folder for each test and restores it afterwards, so PortAliasDirectory(true) lands
 * under it. MakeAlias plays the owner's side for the listing, trust, case and identity tests.
 */
#include "platform/port_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/com_alias_linux.h"
#include "platform/unique_fd.h"

namespace {

using velstro::platform::ComAlias;
using velstro::platform::ComAliasOwnerFile;
using velstro::platform::ComNameInfo;
using velstro::platform::FindComAlias;
using velstro::platform::IsComName;
using velstro::platform::ListComNames;
using velstro::platform::LookAtPort;
using velstro::platform::PortAliasDirectory;
using velstro::platform::ResolvePortName;
using velstro::platform::UniqueFd;

// COM0 has no positive number, COM01 has a leading zero, lowercase com1 is rejected by IsComName,
// "COM" alone has no digits, and COM1x has trailing text.
TEST(ComNames, OnlyComWithAPositiveNumber) {
    struct Case {
        const char* name;
        bool com;
        int number;
    } cases[] = {{"COM1", true, 1},  {"COM8", true, 8},   {"COM12", true, 12},
                 {"COM0", false, 0}, {"COM01", false, 0}, {"com1", false, 0},
                 {"COM", false, 0},  {"COM1x", false, 0}, {"/dev/ttyS0", false, 0}};
    for (const auto& c : cases) {
        // n is compared only when the name is accepted; for rejected names its value is not
        // checked.
        int n = 0;
        EXPECT_EQ(IsComName(c.name, &n), c.com) << c.name;
        if (c.com) {
            EXPECT_EQ(n, c.number) << c.name;
        }
    }
}

class AliasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in tmpl in place, so tmpl then holds the new folder's path.
        char tmpl[] = "/tmp/velstro-xdg-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        runtime = tmpl;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Records whether the variable existed at all, so TearDown can unset it instead of leaving
        // it set to an empty string.
        if (old != nullptr) saved = old, hadSaved = true;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        if (hadSaved) {
            ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        // Removes the whole temporary folder, links and owner files included; the path is
        // single-quoted because it passes through the shell.
        std::string cmd = "rm -rf '" + runtime + "'";
        (void)!std::system(cmd.c_str());
    }
    std::string runtime, saved;
    bool hadSaved = false;
};

// The owner's side of an alias as velstro-devsim keeps it: the link, and the
// owner file locked for as long as `owner` stays open.
UniqueFd MakeAlias(const std::string& folder, const std::string& name, const std::string& target,
                   bool ownerRuns) {
    const std::string alias = folder + "/" + name;
    EXPECT_EQ(::symlink(target.c_str(), alias.c_str()), 0) << alias;
    // ComAliasOwnerFile gives the owner file that belongs to this link; the file is created if
    // needed and kept private to the user with 0600.
    UniqueFd owner(::open(ComAliasOwnerFile(alias).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    EXPECT_TRUE(owner.valid());
    // Zero l_start and l_len lock the whole file. An open-file-description lock belongs to this
    // descriptor, so resetting owner releases it while the file stays on disk.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(owner.get(), F_OFD_SETLK, &lock), 0);
    // An owner that has ended leaves its file behind, unlocked.
    if (!ownerRuns) owner.reset();
    return owner;
}

// COM3's owner holds its lock, so the name resolves to the link's own path in the folder rather
// than to /dev/null. COM4 has no link and maps to /dev/ttyS3. COM5's owner has ended and COM6 has
// no owner file, so both are stale: they resolve to an empty path, and the refusal names the link
// and its target. /dev/ttyUSB0 passes through unchanged.
TEST_F(AliasTest, ComNameFollowsOnlyALiveAliasElseTheBuiltInPort) {
    std::string folder = PortAliasDirectory(true);
    ASSERT_EQ(folder, runtime + "/velstro/ports");
    UniqueFd live = MakeAlias(folder, "COM3", "/dev/null", true);
    UniqueFd ended = MakeAlias(folder, "COM5", "/dev/pts/7", false);
    // Made by hand, or by a simulator of old: no owner at all.
    ASSERT_EQ(::symlink("/dev/null", (folder + "/COM6").c_str()), 0);

    struct Case {
        const char* name;
        ComAlias::State state;
        std::string resolved;
        std::string refusalHas;
    } cases[] = {
        {"COM3", ComAlias::State::kLive, folder + "/COM3", ""},
        {"COM4", ComAlias::State::kNone, "/dev/ttyS3", ""},
        {"COM5", ComAlias::State::kStale, "",
         "COM5 is a stale alias (" + folder + "/COM5 -> /dev/pts/7)"},
        {"COM6", ComAlias::State::kStale, "", "COM6 is a stale alias"},
        {"/dev/ttyUSB0", ComAlias::State::kNone, "/dev/ttyUSB0", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindComAlias(c.name).state, c.state) << c.name;
        // ResolvePortName fills refusal only when it turns a name down; it must stay empty
        // otherwise.
        std::string refusal;
        EXPECT_EQ(ResolvePortName(c.name, &refusal), c.resolved) << c.name;
        if (c.refusalHas.empty()) {
            EXPECT_EQ(refusal, "") << c.name;
        } else {
            EXPECT_NE(refusal.find(c.refusalHas), std::string::npos)
                << c.name << ": expected \"" << c.refusalHas << "\" in: " << refusal;
        }
    }
    EXPECT_EQ(ResolvePortName("COM5"), "") << "a caller that asks no reason still gets no path";

    // The lock, not the file, is the owner: once it goes, so does the alias.
    live.reset();
    // Closing the live owner's descriptor drops the lock, and the unchanged link is now stale.
    EXPECT_EQ(FindComAlias("COM3").state, ComAlias::State::kStale);
}

// The listing says of each name what a job would open, and nothing of a
// stale alias but that it is one.
TEST_F(AliasTest, ListingTellsWhereEachComNameLeads) {
    std::string folder = PortAliasDirectory(true);
    ASSERT_FALSE(folder.empty());
    UniqueFd live = MakeAlias(folder, "COM2", "/dev/null", true);
    UniqueFd ended = MakeAlias(folder, "COM3", "/dev/pts/7", false);
    UniqueFd gone = MakeAlias(folder, "COM4", "/dev/velstro-no-such-node", true);

    // Asking for five names returns COM1 to COM5, one entry per number, in order.
    const std::vector<ComNameInfo> names = ListComNames(5);
    ASSERT_EQ(names.size(), 5u);
    // COM1's presence is compared with its own value, because whether /dev/ttyS0 exists depends on
    // the host. COM4's owner runs but its target is missing, so it stays an alias whose present is
    // false. Stale COM3 gets no path.
    struct Case {
        const char* name;
        ComNameInfo::Source source;
        std::string path, alias, target;
        bool present;
    } cases[] = {
        {"COM1", ComNameInfo::Source::kBuiltIn, "/dev/ttyS0", "", "", names[0].present},
        {"COM2", ComNameInfo::Source::kAlias, folder + "/COM2", folder + "/COM2", "/dev/null",
         true},
        {"COM3", ComNameInfo::Source::kStaleAlias, "", folder + "/COM3", "/dev/pts/7", false},
        {"COM4", ComNameInfo::Source::kAlias, folder + "/COM4", folder + "/COM4",
         "/dev/velstro-no-such-node", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const ComNameInfo& got = names[i];
        EXPECT_EQ(got.name, c.name);
        EXPECT_EQ(got.source, c.source) << c.name;
        EXPECT_EQ(got.path, c.path) << c.name;
        EXPECT_EQ(got.alias, c.alias) << c.name;
        EXPECT_EQ(got.target, c.target) << c.name;
        EXPECT_EQ(got.present, c.present) << c.name;
    }
    // COM5 has no link, so only its name is checked.
    EXPECT_EQ(names[4].name, "COM5");
}

// Once the alias folder is writable by everyone (0777), its COM2 link is ignored and COM2 falls
// back to /dev/ttyS1.
TEST_F(AliasTest, AliasFolderOpenToOthersIsNotTrusted) {
    std::string folder = PortAliasDirectory(true);
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(::symlink("/dev/null", (folder + "/COM2").c_str()), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_EQ(ResolvePortName("COM2"), "/dev/ttyS1");
}

// Mixed-case com, Com and cOm resolve as COM does. com0 is not a COM name and ./com4 is a path, so
// both come back unchanged; cOm12 maps to /dev/ttyS11.
TEST_F(AliasTest, ComNamesInAnyCaseLeadWhereComNDoes) {
    std::string folder = PortAliasDirectory(true);
    ASSERT_FALSE(folder.empty());
    UniqueFd live = MakeAlias(folder, "COM3", "/dev/null", true);
    struct Case {
        const char* name;
        std::string resolved;
    } cases[] = {
        {"com3", folder + "/COM3"}, {"Com3", folder + "/COM3"}, {"com4", "/dev/ttyS3"},
        {"cOm12", "/dev/ttyS11"},   {"com0", "com0"},           {"./com4", "./com4"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolvePortName(c.name), c.resolved) << c.name;
}

// The parent of many jobs compares ports by what they lead to, never by how
// they are spelt, and without opening them.
TEST_F(AliasTest, EveryNameOfOnePortLooksTheSame) {
    std::string folder = PortAliasDirectory(true);
    ASSERT_FALSE(folder.empty());
    UniqueFd live = MakeAlias(folder, "COM3", "/dev/null", true);
    const std::string link = runtime + "/null-link";
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    // An existing node gets a non-empty identity. Double slashes, a dot segment, a symlink and the
    // COM3 alias in either case must all match it.
    const std::string same = LookAtPort("/dev/null").identity;
    ASSERT_FALSE(same.empty());
    for (const std::string name : {"/dev//null", "/dev/./null", link.c_str(), "COM3", "com3"}) {
        EXPECT_EQ(LookAtPort(name).identity, same) << name;
    }
    // A different node gets a different identity, and a missing one gets an empty identity.
    EXPECT_NE(LookAtPort("/dev/zero").identity, same);
    EXPECT_EQ(LookAtPort("/dev/velstro-no-such-port").identity, "");
    // LookAtPort flags /dev/tty as the program's own terminal and /dev/null as not.
    EXPECT_TRUE(LookAtPort("/dev/tty").ownTerminal);
    EXPECT_FALSE(LookAtPort("/dev/null").ownTerminal);
}

}  // namespace
