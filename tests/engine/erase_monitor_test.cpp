/*
 * Tests WaitErase, which reads the device's erase report byte by byte until ';'. Each character
 * from '0' to ';' adds 833 to progress. The fixture opens the port and sets progress to 4321, so a
 * test can tell that the phase restarts it at zero. A limit of ten whole seconds from the phase
 * start ends a report that never finishes with "Erase Error !!". A failed read ends the phase with
 * no message.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/phases.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace velstro::engine;

using velstro::test::ScriptedRead;

class WaitEraseTest : public velstro::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(link().OpenPort("COM1"));
        link().SetProgress(4321);
    }
};

struct ReportCase {
    const char* name;
    const char* report;
    std::int32_t progress;
};

class EraseReports : public WaitEraseTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(EraseReports, EachCountedCharacterAdds833) {
    line->PushText(GetParam().report);
    EXPECT_EQ(WaitErase(link()), kPhaseOk);
    EXPECT_EQ(link().Status().progress, GetParam().progress);
    EXPECT_EQ(link().Status().phase, kPhaseErasing);
    EXPECT_TRUE(Messages().empty());
}

// Counted characters run from 0x30 '0' to 0x3B ';': "0123456789:;" gives 12 × 833 = 9996, 23
// characters give 19,159 with no cap at 10000, and '/' and '<', just outside the range, add
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, EraseReports,
    ::testing::Values(ReportCase{"Full", "0123456789:;", 9996}, ReportCase{"EndMarkOnly", ";", 833},
                      ReportCase{"RepeatsPassTheTop", "00112233445566778899::;", 19159},
                      ReportCase{"IgnoredBytes", "\r\n/<A0;", 1666}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(WaitEraseTest, ProgressRestartsAtZeroWhenThePhaseBegins) {
    int seenAtFirstRead = -1;
    line->beforeRead = [&](auto&) {
        if (seenAtFirstRead < 0) seenAtFirstRead = link().Status().progress;
    };
    line->PushText(";");
    EXPECT_EQ(WaitErase(link()), kPhaseOk);
    EXPECT_EQ(seenAtFirstRead, 0);
}

TEST_F(WaitEraseTest, ZeroByteAndEmptyReadsAddNothing) {
    line->PushNoBytes(30);
    // 0x00 and 0x3C '<' are not counted, and empty reads neither count nor end the wait.
    line->Push({0x00, 0x3C});
    line->PushNoBytes(30);
    line->PushText(";");
    EXPECT_EQ(WaitErase(link()), kPhaseOk);
    EXPECT_EQ(link().Status().progress, 833);
}

// The limit is measured in whole seconds from the start of the phase: a
// difference of exactly 10 still passes, 11 fails.
struct LimitCase {
    int secondsBeforeSecondTest;
    int result;
    std::size_t messages;
};

class EraseLimit : public WaitEraseTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(EraseLimit, EndMarkReadRightAfterTheTest) {
    int reads = 0;
    line->beforeRead = [&](auto& l) {
        // The first read moves the clock by the case's seconds, and the second delivers ';', so
        // the limit is checked once against that difference before the end mark is read.
        if (++reads == 1) clock.AdvanceSeconds(GetParam().secondsBeforeSecondTest);
        if (reads == 2) l.PushText(";");
    };
    EXPECT_EQ(WaitErase(link()), GetParam().result);
    EXPECT_EQ(Messages().size(), GetParam().messages);
    if (GetParam().messages == 1) {
        EXPECT_EQ(MessageTexts()[0], "Erase Error !!");
    }
}

INSTANTIATE_TEST_SUITE_P(WholeSeconds, EraseLimit,
                         ::testing::Values(LimitCase{10, kPhaseOk, 0},
                                           LimitCase{11, kPhaseFailed, 1}),
                         [](const auto& tc) {
                             return std::to_string(tc.param.secondsBeforeSecondTest) + "Seconds";
                         });

TEST_F(WaitEraseTest, SteadyNoiseDoesNotExtendTheLimit) {
    // Every read costs 100 ms and returns a byte that is not counted; the phase still fails
    // between 11 and about 12 seconds, so incoming bytes do not restart the limit.
    line->beforeRead = [&](auto& l) {
        clock.AdvanceMs(100);
        l.Push({'A'});
    };
    EXPECT_EQ(WaitErase(link()), kPhaseFailed);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Erase Error !!"});
    EXPECT_GE(clock.Ms(), 11000);
    EXPECT_LT(clock.Ms(), 12100);
}

TEST_F(WaitEraseTest, CancelEndsWithoutMessage) {
    line->PushText("012");
    line->reads.push_back(ScriptedRead::Failure());
    EXPECT_EQ(WaitErase(link()), kPhaseFailed);
    EXPECT_TRUE(Messages().empty());
    // Progress from the three digits stays: 3 × 833 = 2499.
    EXPECT_EQ(link().Status().progress, 3 * 833);
}

TEST_F(WaitEraseTest, WaitsOneSecondAfterTheEndMarkWithoutReading) {
    line->PushText(";");
    line->Push({'R'});
    clock.AdvanceMs(900);  // the end mark comes late in a second
    EXPECT_EQ(WaitErase(link()), kPhaseOk);
    // Only 'R' remains queued: the pause after ';' does no reads at all.
    EXPECT_EQ(line->reads.size(), 1u) << "the byte after ';' must stay unread";
}

}  // namespace
