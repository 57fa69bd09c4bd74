// velstro-cli's output for people and for production-line software, against
// the simulated device in this process.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/port_names.h"
#include "platform/posix/com_alias_linux.h"
#include "tests/e2e/cli_fixture.h"
#include "tests/platform/pty_pair.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scoped_runtime_dir.h"

namespace {

using namespace std::chrono_literals;
using velstro::cli::JsonMembers;
using velstro::test::ChildProcess;
using velstro::test::Lines;
using velstro::test::Text;

// A missing or non-number member reads as -1, so an absent done, total or exit_status fails its
// comparison instead of reading as zero.
double Number(const JsonMembers& o, const std::string& key) {
    return velstro::cli::NumberMember(o, key).value_or(-1);
}

class CliOutput : public velstro::test::CliFixture {};

TEST_F(CliOutput, JsonFollowsAWholeJob) {
    velstro::sim::DeviceConfig config;
    config.eraseMs = 1500;  // long enough for a few progress reports
    StartDevice(config);
    ASSERT_EQ(RunCli(Job({"--json"})), 0) << err;
    auto objects = JsonLines();
    ASSERT_FALSE(objects.empty());

    std::vector<int> phases;
    std::vector<std::string> messages;
    // -1 means no progress event has arrived yet, so the spacing check skips the first one.
    double lastProgress = -1;
    double lastT = 0;
    // A single pass over every event: t must never go backwards, phase numbers and messages are
    // collected in order, and each progress event is checked for spacing and arithmetic.
    for (const auto& o : objects) {
        std::string event = Text(o, "event");
        double t = Number(o, "t");
        EXPECT_GE(t, lastT) << "expected time to run forwards";
        lastT = t;
        if (event == "phase") phases.push_back(static_cast<int>(Number(o, "phase")));
        if (event == "message") messages.push_back(Text(o, "kind") + ": " + Text(o, "text"));
        if (event == "progress") {
            // t has three decimals: 100 ms apart can read as 0.099.
            if (lastProgress >= 0) {
                EXPECT_GE(t - lastProgress, 0.099) << "more than ten a second";
            }
            lastProgress = t;
            double done = Number(o, "done");
            double total = Number(o, "total");
            EXPECT_GE(done, 0);
            EXPECT_LE(done, total);
            // Both sides are truncated to int, so for example done 1023 of total 2048 gives 49.95,
            // which must be reported as 49.
            EXPECT_EQ(static_cast<int>(Number(o, "percent")), static_cast<int>(done * 100 / total));
        }
    }
    // The exact phase sequence of a successful job; an extra, missing or reordered phase fails
    // here.
    EXPECT_EQ(phases, (std::vector<int>{2, 3, 5, 6, 4, 7, 9})) << out;
    EXPECT_EQ(messages, std::vector<std::string>{"information: UPLOAD  COMPLEATED !"});
    // lastProgress stays -1 when no progress event came, which fails this check.
    EXPECT_GE(lastProgress, 0) << "expected progress during the erase:\n" << out;
    // JsonLines already made sure every line is an object with event and t, so only the last
    // line's kind and fields are checked here.
    const auto& result = objects.back();
    EXPECT_EQ(Text(result, "event"), "result");
    EXPECT_EQ(Number(result, "exit_status"), 0);
    EXPECT_EQ(Text(result, "outcome"), "done");
    // Standard error keeps the message, alone on its line, and no progress.
    EXPECT_EQ(Lines(err), std::vector<std::string>{"UPLOAD  COMPLEATED !"});
}

TEST_F(CliOutput, JsonEndsFailedJobsWithTheirStatusAndMessage) {
    StartDevice();
    struct Case {
        const char* what;
        std::string port, image;
        int status;
        std::string outcome, message, reasonHas;
    } cases[] = {
        {"missing port", "/dev/velstro-no-such-port", imagePath, 1, "port-error",
         "error: Port Open Error", "No such port: /dev/velstro-no-such-port"},
        {"missing image", port, "/nonexistent/app.bin", 3, "failed",
         "error: Can not open file : Application Program",
         "/nonexistent/app.bin: No such file or directory"},
        {"empty image", port, velstro::test::WriteTempFile("empty-app.bin", {}), 3, "failed",
         "error: Can not open file : Application Program", "empty-app.bin: the file is empty"},
    };
    // Each case overwrites the fixture's port and imagePath before Job reads them to build the
    // arguments.
    for (const auto& c : cases) {
        port = c.port;
        imagePath = c.image;
        EXPECT_EQ(RunCli(Job({"--json"})), c.status) << c.what << ": " << err;
        auto objects = JsonLines();
        ASSERT_FALSE(objects.empty()) << c.what;
        std::vector<std::string> messages;
        for (const auto& o : objects) {
            if (Text(o, "event") == "message")
                messages.push_back(Text(o, "kind") + ": " + Text(o, "text"));
        }
        // A failed job must produce exactly one message, written as kind: text.
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(Number(objects.back(), "exit_status"), c.status) << c.what;
        EXPECT_EQ(Text(objects.back(), "outcome"), c.outcome) << c.what;
        // reasonHas only needs to appear somewhere in the result's reason text.
        if (!c.reasonHas.empty()) {
            EXPECT_NE(Text(objects.back(), "reason").find(c.reasonHas), std::string::npos)
                << c.what << ": " << out;
        }
    }
}

// A short raw image goes with erased flash after it, and the person is told
// on a line of their own, in --json as a warning; the job still succeeds.
TEST_F(CliOutput, ShortImageIsToldAndFollowedByErasedFlash) {
    // 40,960 bytes plus the 221,184 erased bytes the warning names make 262,144 bytes of flash.
    image = velstro::test::PatternBytes(40960, 7);
    image[0] = 0x00;  // a vector table, as every device image has
    StartDevice();
    const std::string told =
        imagePath + ": 40,960 bytes; the other 221,184 bytes of the flash stay erased (0xFF)";
    EXPECT_EQ(RunCli(Job({"--json"})), 0) << err;
    std::vector<std::string> warnings;
    for (const auto& o : JsonLines()) {
        if (Text(o, "event") == "warning") warnings.push_back(Text(o, "text"));
    }
    EXPECT_EQ(warnings, std::vector<std::string>{told}) << out;
    // The whole flash must equal the image followed by 0xFF, as ExpectedFlash gives it.
    auto job = EndedJob();
    EXPECT_TRUE(job.completed());
    EXPECT_TRUE(job.flash == ExpectedFlash()) << "expected the image and then 0xFF";

    // The device is stopped and destroyed so that the second run, under --quiet, meets a new
    // simulated device.
    device->Stop();
    device.reset();
    StartDevice();
    EXPECT_EQ(RunCli(Job({"--quiet"})), 0) << err;
    // Under --quiet the warning must still be a whole line of its own on standard error, not part
    // of another line.
    auto lines = Lines(err);
    EXPECT_NE(std::find(lines.begin(), lines.end(), told), lines.end())
        << "expected the line \"" << told << "\" on standard error under --quiet:\n"
        << err;
}

TEST_F(CliOutput, PortOpenErrorIsFollowedByWhy) {
    StartDevice();
    EXPECT_EQ(RunCli({"--port", "/dev/velstro-no-such-port", "--loader", loaderPath, "--image",
                      imagePath}),
              1);
    auto lines = Lines(err);
    // The reason must be on the very next line; at + 1 is compared with end before it is
    // dereferenced.
    auto at = std::find(lines.begin(), lines.end(), "Port Open Error");
    ASSERT_NE(at, lines.end()) << err;
    ASSERT_NE(at + 1, lines.end()) << "expected a line after the message:\n" << err;
    EXPECT_EQ(*(at + 1), "No such port: /dev/velstro-no-such-port. Is the adapter plugged in?");
}

// A quiet success leaves standard output empty and standard error with only the completion
// message.
TEST_F(CliOutput, QuietLeavesOnlyTheMessages) {
    StartDevice();
    EXPECT_EQ(RunCli(Job({"--quiet"})), 0);
    EXPECT_EQ(Lines(err), std::vector<std::string>{"UPLOAD  COMPLEATED !"});
    EXPECT_EQ(out, "");
}

TEST_F(CliOutput, ListPortsShowsWhereEachComNameLeads) {
    velstro::test::ScopedRuntimeDir runtime;
    ChildProcess devsim(VELSTRO_DEVSIM_PATH, {"--as", "COM5", "--serve"});
    std::string pty;
    // devsim serves as COM5, and its first output line is the pseudo-terminal path that the COM5
    // alias must lead to.
    ASSERT_TRUE(devsim.WaitForStdoutLine(pty, 10s)) << devsim.err();
    // An alias whose maker has gone (no owner holds its lock).
    std::string aliases = velstro::platform::PortAliasDirectory(true);
    // No process stands behind this COM6 link, so the listing must report it as stale.
    ASSERT_EQ(::symlink("/dev/pts/999", (aliases + "/COM6").c_str()), 0);

    EXPECT_EQ(RunCli({"--list-ports"}), 0) << err;
    std::vector<std::string> com;
    for (const auto& l : Lines(out)) {
        if (l.rfind("COM", 0) == 0) com.push_back(l);
    }
    // Order matters: index 4 must hold COM5 and index 5 must hold COM6.
    ASSERT_EQ(com.size(), 8u) << out;
    EXPECT_EQ(com[0].rfind("COM1  -> /dev/ttyS0", 0), 0u) << com[0];
    EXPECT_NE(com[4].find("/COM5 (alias of " + pty + ")"), std::string::npos) << com[4];
    EXPECT_EQ(com[5], "COM6  -> nothing: stale alias " + aliases +
                          "/COM6 (was /dev/pts/999), its program has ended");

    EXPECT_EQ(RunCli({"--list-ports", "--json"}), 0) << err;
    std::map<std::string, JsonMembers> comObjects;
    for (const auto& line : Lines(out)) {
        auto o = velstro::cli::ParseFlatJson(line);
        ASSERT_TRUE(o.has_value()) << "not a JSON object: " << line;
        // Objects of type com are keyed by name; objects of type port only need openable and by_id
        // present as text.
        if (Text(*o, "type") == "com") comObjects[Text(*o, "name")] = *o;
        if (Text(*o, "type") == "port") {
            EXPECT_TRUE(velstro::cli::TextMember(*o, "openable").has_value()) << line;
            EXPECT_TRUE(velstro::cli::TextMember(*o, "by_id").has_value()) << line;
        }
    }
    ASSERT_EQ(comObjects.size(), 8u) << out;
    struct Expected {
        const char* name;
        std::string state, path, aliasOf, present;
    } expected[] = {
        {"COM1", "built-in", "/dev/ttyS0", "", "<any>"},
        {"COM5", "alias", aliases + "/COM5", pty, "true"},
        {"COM6", "stale", "", "/dev/pts/999", "false"},
    };
    for (const auto& e : expected) {
        const JsonMembers& o = comObjects[e.name];
        EXPECT_EQ(Text(o, "state"), e.state) << e.name;
        EXPECT_EQ(Text(o, "path"), e.path) << e.name;
        EXPECT_EQ(Text(o, "alias_of"), e.aliasOf) << e.name;
        // /dev/ttyS0 exists on some hosts and not on others, so COM1's present member is not
        // compared.
        if (e.present != "<any>") {
            EXPECT_EQ(Text(o, "present"), e.present) << e.name;
        }
    }
}

// The reported fault: a simulator killed outright left COM7 pointing at a
// terminal number that an unrelated session had by then.
TEST_F(CliOutput, StaleAliasIsRefusedAndTheTerminalItNamesGetsNothing) {
    StartDevice();
    velstro::test::ScopedRuntimeDir runtime;
    // An unrelated terminal that the alias COM7 is made to point at, as would happen after its
    // number was reused by another session.
    velstro::test::PtyPair unrelated;
    ASSERT_TRUE(unrelated.master.valid());
    std::string aliases = velstro::platform::PortAliasDirectory(true);
    ASSERT_EQ(::symlink(unrelated.slavePath.c_str(), (aliases + "/COM7").c_str()), 0);

    EXPECT_EQ(RunCli({"--port", "COM7", "--loader", loaderPath, "--image", imagePath}), 1) << err;
    auto lines = Lines(err);
    auto at = std::find(lines.begin(), lines.end(), "Port Open Error");
    ASSERT_NE(at, lines.end()) << err;
    ASSERT_NE(at + 1, lines.end()) << "expected a line after the message:\n" << err;
    EXPECT_EQ(*(at + 1), "The port cannot be opened: COM7 is a stale alias (" + aliases +
                             "/COM7 -> " + unrelated.slavePath +
                             "): the program that made it has ended, and its terminal may now "
                             "be another program's. Run velstro-devsim --as COM7 again, or give "
                             "the device's path.");
    // poll returning 0 within 100 ms means no bytes can be read on the unrelated master, so the
    // program refused the alias before writing anything to that terminal.
    pollfd p{unrelated.master.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 100), 0) << "the terminal behind the stale alias received bytes";
}

// Any path reaches the port, a link such as udev's /dev/serial/by-id names
// included.
TEST_F(CliOutput, PortByALinkToItWorks) {
    StartDevice();
    velstro::test::ScopedRuntimeDir links;
    // A link named like a by-id entry, in a scoped folder, replaces port before Job builds the
    // arguments.
    const std::string byId = links.path() + "/usb-Orvane_Test_Adapter_0001-if00-port0";
    ASSERT_EQ(::symlink(port.c_str(), byId.c_str()), 0);
    port = byId;
    EXPECT_EQ(RunCli(Job({"--json"})), 0) << err;
    // An outcome of done, together with a flash that matches the image, shows the whole job ran
    // through the link.
    EXPECT_EQ(Text(JsonLines().back(), "outcome"), "done") << out;
    EXPECT_TRUE(EndedJob().flash == ExpectedFlash()) << "the device's flash differs from the image";
}

}  // namespace
