// The pseudo-terminal's watch on its hosts: when the host that ran a job has
// gone, however quickly the next one opens the line after it.

#include "sim/pty.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace {

using velstro::platform::UniqueFd;
using Seen = velstro::sim::Pty::HostsSeen;

struct HostsCase {
    const char* name;
    std::vector<int> steps;  // +1: a host opens the slave; -1: the oldest open host closes it
    Seen seen;
};

TEST(PtyHosts, TheJobsHostIsSeenGoneEvenWhenTheNextHasOpenedSince) {
    const HostsCase cases[] = {
        {"one host opens and closes", {+1, -1}, Seen::kAllLeft},
        {"a cancelled job's host closes, the next job's opens at once",
         {+1, -1, +1},
         Seen::kReplaced},
        {"the port checked by another program between the two",
         {+1, -1, +1, -1, +1},
         Seen::kReplaced},
        {"nobody closed", {+1}, Seen::kNoChange},
    };
    for (const HostsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto pty = velstro::sim::Pty::Create(&error);
        ASSERT_TRUE(pty) << error;
        std::vector<UniqueFd> hosts;
        // Every step happens before the device looks: the notices queue up.
        for (int step : c.steps) {
            if (step > 0) {
                hosts.emplace_back(::open(pty->slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
                ASSERT_TRUE(hosts.back().valid()) << "expected the slave to open";
            } else {
                hosts.erase(hosts.begin());
            }
        }
        EXPECT_EQ(pty->TakeHostNotices(), c.seen);
    }
}

}  // namespace
