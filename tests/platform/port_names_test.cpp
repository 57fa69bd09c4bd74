#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/port_names.h"

namespace {

using velstro::platform::IsComName;
using velstro::platform::PortAliasDirectory;
using velstro::platform::ResolvePortName;

TEST(ComNames, OnlyComWithAPositiveNumber) {
    struct Case {
        const char* name;
        bool com;
        int number;
    } cases[] = {{"COM1", true, 1},   {"COM8", true, 8},     {"COM12", true, 12}, {"COM0", false, 0},
                 {"COM01", false, 0}, {"com1", false, 0},    {"COM", false, 0},   {"COM1x", false, 0},
                 {"/dev/ttyS0", false, 0}};
    for (const auto& c : cases) {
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
        char tmpl[] = "/tmp/velstro-xdg-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        runtime = tmpl;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old != nullptr) saved = old, hadSaved = true;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        if (hadSaved) {
            ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        std::string cmd = "rm -rf '" + runtime + "'";
        (void)!std::system(cmd.c_str());
    }
    std::string runtime, saved;
    bool hadSaved = false;
};

TEST_F(AliasTest, ComNameFollowsTheUsersAliasElseTheBuiltInPort) {
    EXPECT_EQ(ResolvePortName("COM3"), "/dev/ttyS2");
    std::string folder = PortAliasDirectory(true);
    ASSERT_EQ(folder, runtime + "/velstro/ports");
    ASSERT_EQ(::symlink("/dev/null", (folder + "/COM3").c_str()), 0);
    EXPECT_EQ(ResolvePortName("COM3"), folder + "/COM3");
    EXPECT_EQ(ResolvePortName("COM4"), "/dev/ttyS3");
    EXPECT_EQ(ResolvePortName("/dev/ttyUSB0"), "/dev/ttyUSB0");
}

TEST_F(AliasTest, AliasFolderOpenToOthersIsNotTrusted) {
    std::string folder = PortAliasDirectory(true);
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(::symlink("/dev/null", (folder + "/COM2").c_str()), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_EQ(ResolvePortName("COM2"), "/dev/ttyS1");
}

}  // namespace
