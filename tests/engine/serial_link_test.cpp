/*
 * Tests the free functions OpenPort, WaitForByte, ClosePort and WaitSeconds. They work on
 * process-wide state: the g_portOpen flag, the g_phase value and the platform services installed
 * with InstallServices. The cases pin down the same rules as the JobLink tests: other bytes and
 * empty reads are dropped, and closing twice closes once. A port that cannot open shows a warning
 * with its reason, sets the port-error phase and asks to end with code 1. Waits count whole
 * seconds on the installed clock.
 */
#include "engine/serial_link.h"

#include <gtest/gtest.h>

#include "engine/messages.h"
#include "engine/upload_job.h"
#include "platform/open_failure_text.h"
#include "platform/services.h"
#include "tests/support/engine_fixture.h"

namespace {

using velstro::test::ScriptedRead;

class SerialLinkTest : public velstro::test::EngineFixture {};

TEST_F(SerialLinkTest, WaitForByteDropsOtherBytesAndNoBytes) {
    ASSERT_TRUE(OpenPort());
    line->PushNoBytes(3);
    line->Push({0x00, 0x55, 0xAA, 0x42});
    EXPECT_EQ(WaitForByte(0xAA), kPhaseOk);
    // The byte after 0xAA stays unread, so the wait stops right at the match.
    ASSERT_EQ(line->reads.size(), 1u) << "expected only the byte after 0xAA left unread";
    EXPECT_EQ(line->reads.front().byte, 0x42);
}

TEST_F(SerialLinkTest, EmptyReadsNeverMatchEvenZero) {
    ASSERT_TRUE(OpenPort());
    line->PushNoBytes(50);
    line->reads.push_back(ScriptedRead::Failure());
    // Fifty empty reads do not match byte 0x00; only the failure after them ends the wait.
    EXPECT_EQ(WaitForByte(0x00), kPhaseFailed);
}

TEST_F(SerialLinkTest, WaitForByteFailsOnceThePortIsClosed) {
    ASSERT_TRUE(OpenPort());
    line->Push({0xAA});
    ClosePort();
    // The queued 0xAA is never read once the port is closed.
    EXPECT_EQ(WaitForByte(0xAA), kPhaseFailed);
}

TEST_F(SerialLinkTest, ClosePortClosesOnceAndClearsTheFlag) {
    ASSERT_TRUE(OpenPort());
    // g_portOpen is 1 while the port is open and 0 after closing.
    EXPECT_EQ(g_portOpen.load(), 1);
    ClosePort();
    ClosePort();
    EXPECT_EQ(g_portOpen.load(), 0);
    // The second ClosePort sees the flag cleared and does not call close again.
    EXPECT_EQ(line->closeCalls.load(), 1);
}

TEST_F(SerialLinkTest, PortThatCannotBeOpenedEndsTheProgram) {
    portMissing = true;
    // g_phase is set directly; onMessage checks that it still holds this value while the box is
    // up.
    g_phase = kPhaseFinished;
    onMessage = [](const std::string&) {
        EXPECT_EQ(g_phase.load(), kPhaseFinished) << "phase 0 only after the box is dismissed";
    };
    EXPECT_FALSE(OpenPort());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Port Open Error\nNo port was chosen."});
    EXPECT_EQ(Messages()[0].kind, velstro::platform::MessageKind::kWarning);
    EXPECT_EQ(g_phase.load(), kPhasePortError);
    // One request to end the program, with code 1.
    EXPECT_EQ(endCodes, std::vector<int>{1});
    EXPECT_EQ(g_portOpen.load(), 0);
}

// The message itself says why, under the system's text: a desktop program
// started from a menu has no standard error to read it on. (The reasons'
// wording per system is the platform's, tested there.)
TEST_F(SerialLinkTest, PortOpenErrorCarriesTheReasonOnItsSecondLine) {
    using velstro::platform::OpenFailure;
    struct Case {
        const char* name;
        OpenFailure failure;
        std::string path;
        bool hasReason;
    };
    // An empty path with no such port still yields a reason; kNone yields an empty one, and then
    // the message has no second line.
    const Case cases[] = {
        {"no port chosen", OpenFailure::kNoSuchPort, "", true},
        {"no such port", OpenFailure::kNoSuchPort, "/dev/ttyS4", true},
        {"held elsewhere", OpenFailure::kBusy, "/dev/ttyUSB0", true},
        {"an opener that gives no reason", OpenFailure::kNone, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velstro::platform::OpenResult failed;
        failed.failure = c.failure;
        failed.path = c.path;
        const std::string reason = velstro::platform::DescribeOpenFailure(failed);
        ASSERT_EQ(!reason.empty(), c.hasReason) << "reason: " << reason;
        // Services are process-wide: the current set with openPort replaced is installed before
        // each OpenPort, so that call sees this case's failure.
        velstro::platform::Services s = velstro::platform::CurrentServices();
        s.openPort = [&c](const std::string&) {
            velstro::platform::OpenResult r;
            r.failure = c.failure;
            r.path = c.path;
            return r;
        };
        velstro::platform::InstallServices(s);
        // before holds the message count so each case checks only the message its own OpenPort
        // added.
        const std::size_t before = Messages().size();
        EXPECT_FALSE(OpenPort());
        ASSERT_EQ(Messages().size(), before + 1);
        EXPECT_EQ(Messages().back().text,
                  c.hasReason ? "Port Open Error\n" + reason : std::string("Port Open Error"));
    }
}

class ClockDriven : public velstro::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Each reading of the clock moves it by a quarter second.
        velstro::platform::Services s = velstro::platform::CurrentServices();
        s.clock = [this] {
            ++readings;
            clock.AdvanceMs(250);
            return clock.Now();
        };
        velstro::platform::InstallServices(s);
    }
    int readings = 0;
};

TEST_F(ClockDriven, WaitSecondsEndsWhenTheSecondChanges) {
    clock.AdvanceMs(500);  // mid-second: the first change comes 500 ms later
    WaitSeconds(1);
    // Readings come at 750 ms (still second 0) and 1000 ms (second 1); the wait stops at the first
    // reading in the next second.
    EXPECT_EQ(clock.Ms(), 1000) << "expected to stop at the first reading of the next second";
}

TEST_F(ClockDriven, WaitSecondsZeroReturnsAtOnce) {
    WaitSeconds(0);
    // Even a zero wait reads the clock twice.
    EXPECT_EQ(readings, 2);
}

// The real clock moves only with time: the wait sleeps to each next second
// instead of reading the clock over and over, which starved a loaded machine.
TEST_F(ClockDriven, WaitSecondsSleepsToEachNextSecond) {
    int sleeps = 0;
    velstro::platform::Services s = velstro::platform::CurrentServices();
    // The fake sleep moves the clock to the next whole second; it must be installed for
    // WaitSeconds to use it, and two seconds take exactly two sleeps.
    s.sleepToNextSecond = [this, &sleeps] {
        ++sleeps;
        clock.AdvanceMs(1000 - clock.Ms() % 1000);
    };
    velstro::platform::InstallServices(s);
    WaitSeconds(2);
    EXPECT_EQ(sleeps, 2) << "expected one sleep per second waited";
    EXPECT_LE(readings, 4) << "expected no reading of the clock between the sleeps";
}

}  // namespace
