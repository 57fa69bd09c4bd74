#include <gtest/gtest.h>

#include <string>

#include "cli/com_mapping.h"

namespace {

using velstro::cli::ComLine;
using velstro::platform::ComNameInfo;
using Source = ComNameInfo::Source;

// One line per COM name from the one listing, whatever the system: the
// shapes below are what POSIX and Windows give.
TEST(ComLine, SaysWhereEachNameLeads) {
    struct Case {
        const char* name;
        ComNameInfo com;
        std::string line;
    } cases[] = {
        {"built-in port",
         {.name = "COM1", .path = "/dev/ttyS0", .present = true},
         "COM1  -> /dev/ttyS0"},
        {"built-in port not there",
         {.name = "COM3", .path = "/dev/ttyS2"},
         "COM3  -> /dev/ttyS2 (not present)"},
        {"live alias",
         {.name = "COM2",
          .source = Source::kAlias,
          .path = "/run/user/1000/velstro/ports/COM2",
          .alias = "/run/user/1000/velstro/ports/COM2",
          .target = "/dev/pts/3",
          .present = true},
         "COM2  -> /run/user/1000/velstro/ports/COM2 (alias of /dev/pts/3)"},
        {"stale alias",
         {.name = "COM4",
          .source = Source::kStaleAlias,
          .alias = "/run/user/1000/velstro/ports/COM4",
          .target = "/dev/pts/5"},
         "COM4  -> nothing: stale alias /run/user/1000/velstro/ports/COM4 (was /dev/pts/5), its "
         "program has ended"},
        {"Windows port with its device",
         {.name = "COM3", .path = "COM3", .target = "\\Device\\Serial2", .present = true},
         "COM3  -> \\Device\\Serial2"},
        {"Windows name without a port", {.name = "COM6", .path = "COM6"}, "COM6  (not present)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ComLine(c.com), c.line) << c.name;
}

}  // namespace
