/*
 * SilenceMeter is checked on a clock of the tests' own. The fixture records the answer count at
 * construction and at each Check, normally 50 ms apart, and the tests read Seconds and Exceeds.
 * The expectations show that a gap much longer than the meter's 500 ms step adds only one step.
 * They also show that a verdict after such a gap waits for one ordinary check that still finds no
 * answer.
 */
#include "cli/silence_meter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

using velstro::cli::SilenceMeter;
using namespace std::chrono_literals;

// The main thread's checks on a clock of our own: every 50 ms, as the job
// refreshes, unless a test makes the host go away between two of them.
class SilenceChecks : public ::testing::Test {
  protected:
    // The first observation is at the clock's epoch with no answers, so silence is counted from
    // there.
    SilenceChecks() { meter_.Observe(now_, answers_); }

    void Check(std::chrono::milliseconds gap = 50ms) {
        now_ += gap;
        meter_.Observe(now_, answers_);
    }
    void ChecksFor(std::chrono::milliseconds span) {
        // ChecksFor(9950ms) makes 199 checks, at 0, 50 … 9900 ms, for 9.95 s; one more Check
        // reaches 10.0.
        for (auto passed = 0ms; passed < span; passed += 50ms) Check();
    }
    void DeviceAnswers() { ++answers_; }

    SilenceMeter meter_{500ms};
    SilenceMeter::Clock::time_point now_{};
    std::uint64_t answers_ = 0;
};

TEST_F(SilenceChecks, OrdinaryChecksCountTheWholeSilence) {
    ChecksFor(9950ms);
    EXPECT_FALSE(meter_.Exceeds(10))
        << "expected 9.95 s to be short of 10 s, counted " << meter_.Seconds();
    Check();
    EXPECT_DOUBLE_EQ(meter_.Seconds(), 10.0);
    EXPECT_TRUE(meter_.Exceeds(10)) << "expected 10 s of silence to be a verdict";
}

TEST_F(SilenceChecks, AnAnswerStartsTheSilenceAgain) {
    ChecksFor(9s);
    DeviceAnswers();
    Check();
    ChecksFor(9s);
    EXPECT_DOUBLE_EQ(meter_.Seconds(), 9.0) << "expected the silence counted from the answer";
    EXPECT_FALSE(meter_.Exceeds(10));
}

TEST_F(SilenceChecks, AStoppedHostAddsOneStepNotTheTimeItWasAway) {
    ChecksFor(2s);
    Check(20s);  // SIGSTOP, 20 s, SIGCONT
    EXPECT_DOUBLE_EQ(meter_.Seconds(), 2.5)
        << "expected the 20 s the host was stopped to count as one 0.5 s step";
    EXPECT_FALSE(meter_.Exceeds(2)) << "expected no verdict right after the host came back";
}

TEST_F(SilenceChecks, AfterAStopTheVerdictWaitsForTheReader) {
    ChecksFor(9800ms);
    Check(20s);
    EXPECT_FALSE(meter_.Exceeds(10))
        << "expected no verdict before the reader has had the bytes the driver kept";
    // The device's answer was waiting in the driver all along.
    DeviceAnswers();
    Check();
    EXPECT_FALSE(meter_.Exceeds(10));
    EXPECT_DOUBLE_EQ(meter_.Seconds(), 0.0);
}

TEST_F(SilenceChecks, AfterAStopADeviceThatStaysSilentStillTimesOut) {
    ChecksFor(9800ms);
    // The long gap alone gives no verdict, as the test before shows; the ordinary check after it,
    // with answers_ unchanged, is what is expected to bring one.
    Check(20s);
    Check();
    EXPECT_TRUE(meter_.Exceeds(10)) << "expected a verdict once an ordinary check found nothing, "
                                    << "counted " << meter_.Seconds() << " s";
}

}  // namespace
