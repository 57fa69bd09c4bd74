/*
 * Tests JobLink, which a job uses for the serial line, the clock and the message box, built from
 * the fixture's services and observer. WaitForByte drops every other byte and every empty read
 * until the wanted byte arrives. ClosePort closes the line only once. A port that will not open
 * shows a warning, sets the port-error phase and asks to end the program with code 1. ClockDriven
 * replaces the clock so each reading advances it 250 ms, which makes WaitSeconds' readings
 * countable.
 */
#include "engine/job_link.h"

#include <gtest/gtest.h>

#include "engine/messages.h"
#include "platform/open_failure_text.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace velstro::engine;

using velstro::test::ScriptedRead;

class JobLinkTest : public velstro::test::EngineFixture {};

TEST_F(JobLinkTest, WaitForByteDropsOtherBytesAndNoBytes) {
    ASSERT_TRUE(link().OpenPort("COM1"));
    line->PushNoBytes(3);
    line->Push({0x00, 0x55, 0xAA, 0x42});
    EXPECT_EQ(link().WaitForByte(0xAA), kPhaseOk);
    ASSERT_EQ(line->reads.size(), 1u) << "expected only the byte after 0xAA left unread";
    EXPECT_EQ(line->reads.front().byte, 0x42);
}

TEST_F(JobLinkTest, EmptyReadsNeverMatchEvenZero) {
    ASSERT_TRUE(link().OpenPort("COM1"));
    // Fifty empty reads do not count as byte 0x00; only the failure after them ends the wait.
    line->PushNoBytes(50);
    line->reads.push_back(ScriptedRead::Failure());
    EXPECT_EQ(link().WaitForByte(0x00), kPhaseFailed);
}

TEST_F(JobLinkTest, WaitForByteFailsOnceThePortIsClosed) {
    ASSERT_TRUE(link().OpenPort("COM1"));
    line->Push({0xAA});
    link().ClosePort();
    // The queued 0xAA is never read once the port is closed.
    EXPECT_EQ(link().WaitForByte(0xAA), kPhaseFailed);
}

TEST_F(JobLinkTest, ClosePortClosesOnceAndClearsTheFlag) {
    ASSERT_TRUE(link().OpenPort("COM1"));
    EXPECT_TRUE(link().PortOpen());
    link().ClosePort();
    link().ClosePort();
    EXPECT_FALSE(link().PortOpen());
    // The second ClosePort finds the port already closed and does not call close again.
    EXPECT_EQ(line->closeCalls.load(), 1);
}

TEST_F(JobLinkTest, PortThatCannotBeOpenedEndsTheProgram) {
    portMissing = true;
    link().SetPhase(kPhaseFinished);
    onMessage = [this](const std::string&) {
        EXPECT_EQ(link().Status().phase, kPhaseFinished)
            << "phase 0 only after the box is dismissed";
    };
    EXPECT_FALSE(link().OpenPort("COM1"));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Port Open Error\nNo port was chosen."});
    EXPECT_EQ(Messages()[0].kind, velstro::engine::MessageKind::kWarning);
    EXPECT_EQ(link().Status().phase, kPhasePortError);
    // One request to end the program, with code 1.
    EXPECT_EQ(endCodes, std::vector<int>{1});
    EXPECT_FALSE(link().PortOpen());
}

// The message itself says why, under the system's text: a desktop program
// started from a menu has no standard error to read it on. (The reasons'
// wording per system is the platform's, tested there.)
TEST_F(JobLinkTest, PortOpenErrorCarriesTheReasonOnItsSecondLine) {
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
        // A copy of the fixture's services with only openPort replaced, so each case gets its own
        // link and the fixture's services stay unchanged.
        JobServices s = services;
        s.openPort = [&c](const std::string&) {
            velstro::platform::OpenResult r;
            r.failure = c.failure;
            r.path = c.path;
            return r;
        };
        // Shares the fixture's observer so its box lands in Messages(); before holds the count so
        // each case checks only its own message.
        JobLink caseLink(s, observer);
        const std::size_t before = Messages().size();
        EXPECT_FALSE(caseLink.OpenPort("COM1"));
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
        services.clock = [this] {
            ++readings;
            clock.AdvanceMs(250);
            return clock.Now();
        };
    }
    int readings = 0;
};

TEST_F(ClockDriven, WaitSecondsEndsWhenTheSecondChanges) {
    clock.AdvanceMs(500);  // mid-second: the first change comes 500 ms later
    link().WaitSeconds(1);
    // Readings come at 750 ms (still second 0) and 1000 ms (second 1); the wait stops at the first
    // reading in the next second.
    EXPECT_EQ(clock.Ms(), 1000) << "expected to stop at the first reading of the next second";
}

TEST_F(ClockDriven, WaitSecondsZeroReturnsAtOnce) {
    link().WaitSeconds(0);
    // Even a zero wait reads the clock twice.
    EXPECT_EQ(readings, 2);
}

// The real clock moves only with time: the wait sleeps to each next second
// instead of reading the clock over and over, which starved a loaded machine.
TEST_F(ClockDriven, WaitSecondsSleepsToEachNextSecond) {
    int sleeps = 0;
    services.sleepToNextSecond = [this, &sleeps] {
        ++sleeps;
        // The fake sleep jumps to the next whole second, as the real one does, so two seconds of
        // waiting take two sleeps.
        clock.AdvanceMs(1000 - clock.Ms() % 1000);
    };
    link().WaitSeconds(2);
    EXPECT_EQ(sleeps, 2) << "expected one sleep per second waited";
    EXPECT_LE(readings, 4) << "expected no reading of the clock between the sleeps";
}

}  // namespace
