/*
 * Checks how ProgressMeter turns an engine phase's raw progress into amounts done and total, a
 * percentage, a unit, a rate and a time left. It also checks how ProgressLine renders those
 * figures as one line cut to fit a terminal width. A meter is built from the loader's length. Rate
 * and time left are measured from the first time a phase is seen.
 */
#include "cli/progress_meter.h"

#include <gtest/gtest.h>

#include "cli/progress_line.h"
#include "engine/upload_job.h"

namespace {

using velstro::cli::PhaseProgress;
using velstro::cli::ProgressLine;
using velstro::cli::ProgressMeter;

// For the loader, the total is its length plus its 2 length bytes, so 4096 + 2 = 4098, and done is
// written + 2 (2047 + 2 = 2049, which is 50%). The image's total is 512 × 527 = 269824. Erasing
// counts one character per 833 of progress, so 6 × 833 gives 6 of 12, and 30 × 833 is held at 12.
TEST(ProgressMeter, CountsEachPhaseInItsOwnUnits) {
    struct Case {
        const char* what;
        int phase;
        int progress;
        std::int64_t written;
        std::int64_t done, total;
        int percent;
        std::string unit;
    } cases[] = {
        // A 4,096-byte loader: its 2 length bytes went out before the phase.
        {"loader start", kPhaseSendingLoader, 0, 0, 2, 4098, 0, "bytes"},
        {"loader half", kPhaseSendingLoader, 4998, 2047, 2049, 4098, 50, "bytes"},
        {"loader end", kPhaseSendingLoader, 9996, 4096, 4098, 4098, 100, "bytes"},
        // 512 frames of 527 bytes.
        {"image frame 256", kPhaseSendingApplication, 4864, 256 * 527, 134912, 269824, 50, "bytes"},
        {"image all", kPhaseSendingApplication, 9728, 269824, 269824, 269824, 100, "bytes"},
        // Six of twelve report characters; repeats cannot go past the total.
        {"erase half", kPhaseErasing, 6 * 833, 0, 6, 12, 50, "characters"},
        {"erase repeated", kPhaseErasing, 30 * 833, 0, 12, 12, 100, "characters"},
    };
    for (const auto& c : cases) {
        // A fresh meter for each case, so no earlier phase or time carries over.
        ProgressMeter meter(4096);
        PhaseProgress p = meter.Measure(c.phase, c.progress, c.written, 1.0);
        EXPECT_EQ(p.done, c.done) << c.what;
        EXPECT_EQ(p.total, c.total) << c.what;
        EXPECT_EQ(p.percent, c.percent) << c.what;
        EXPECT_EQ(p.unit, c.unit) << c.what;
    }
}

// With 20000 bytes, the step 10000 / 20000 is 0 in integer arithmetic, so progress stays 0. The
// 10000 bytes written make 10002 of 20002 done, which is 50%.
TEST(ProgressMeter, LoaderOfMoreThan10000BytesStillMoves) {
    // The engine's progress step is 10000 / length: 0 for such a loader.
    ProgressMeter meter(20000);
    PhaseProgress p = meter.Measure(kPhaseSendingLoader, 0, 10000, 1.0);
    EXPECT_EQ(p.percent, 50) << "expected the bytes written to count, not the engine's step";
}

TEST(ProgressMeter, RateAndTimeLeftFromWhenThePhaseWasFirstSeen) {
    ProgressMeter meter(4096);
    // The first sighting at t = 10 s starts the phase's clock. There is no rate yet, and a
    // negative time left means unknown.
    PhaseProgress first = meter.Measure(kPhaseSendingApplication, 0, 0, 10.0);
    EXPECT_EQ(first.perSecond, 0);
    EXPECT_LT(first.secondsLeft, 0) << "expected no time left before there is a rate";
    // 38400 bytes in 10 s gives 3840 bytes per second. The remaining 231424 bytes at that rate
    // take about 60.3 s.
    PhaseProgress later = meter.Measure(kPhaseSendingApplication, 0, 38400, 20.0);
    EXPECT_DOUBLE_EQ(later.perSecond, 3840.0);
    EXPECT_DOUBLE_EQ(later.secondsLeft, (269824.0 - 38400.0) / 3840.0);
    // All in, the phase still waits: the rate stays, nothing is left.
    PhaseProgress done = meter.Measure(kPhaseSendingApplication, 0, 269824, 100.0);
    EXPECT_DOUBLE_EQ(done.secondsLeft, 0);
    EXPECT_GT(done.perSecond, 0);
}

// The bar is 24 characters wide, so 50% is 12 '#'. Amounts get thousands separators. 3817.1 B/s
// shows as "3.8 kB/s", and 35.3 s rounds up to "0:36".
TEST(ProgressLine, ShowsBarPercentAmountsRateAndTimeLeft) {
    PhaseProgress p;
    p.phase = kPhaseSendingApplication;
    p.percent = 50;
    p.done = 134912;
    p.total = 269824;
    p.perSecond = 3817.1;
    p.secondsLeft = 35.3;
    EXPECT_EQ(ProgressLine("Uploading  : ", p),
              "Uploading  : [############------------]  50%  134,912/269,824 bytes  3.8 kB/s  "
              "0:36 left");
    // Without a rate or a known time left, both are left off the line.
    p.perSecond = 0;
    p.secondsLeft = -1;
    EXPECT_EQ(ProgressLine("Uploading  : ", p),
              "Uploading  : [############------------]  50%  134,912/269,824 bytes");
}

// A width of 0 means no limit. Otherwise the line must stay shorter than the width. The cases show
// the amounts dropped first, then the time left, then the rate, then the bar, and the percentage
// last. The bar rounds down: 37% fills 8 of 24.
TEST(ProgressLine, FitsTheTerminalByDroppingTheLeastUsefulFirst) {
    PhaseProgress p;
    p.phase = 5;
    p.percent = 37;
    p.done = 1502;
    p.total = 4002;
    p.perSecond = 850.5;
    p.secondsLeft = 2.9;
    const std::string text = "Transferring loader program !";
    const std::string full = ProgressLine(text, p);
    struct Case {
        int columns;
        std::string has, lacks;
    } cases[] = {
        {0, "1,502/4,002", ""},
        {static_cast<int>(full.size()) + 1, "1,502/4,002", ""},
        {static_cast<int>(full.size()), "0:03 left", "1,502"},
        {80, "[########----------------]", "left"},
        {80, "850 B/s", "1,502"},
        {65, "850 B/s", "left"},
        {55, "[", "B/s"},
        {40, " 37%", "["},
        {20, "", "%  1"},
    };
    for (const auto& c : cases) {
        std::string line = ProgressLine(text, p, c.columns);
        if (c.columns > 0) {
            EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns))
                << "in " << c.columns << " columns: " << line;
        }
        if (!c.has.empty()) {
            EXPECT_NE(line.find(c.has), std::string::npos)
                << "in " << c.columns << " columns, expected \"" << c.has << "\" in: " << line;
        }
        if (!c.lacks.empty()) {
            EXPECT_EQ(line.find(c.lacks), std::string::npos)
                << "in " << c.columns << " columns, expected no \"" << c.lacks << "\" in: " << line;
        }
    }
}

// At 80 columns the amounts are dropped first, and 44.2 s still rounds up to "0:45".
TEST(ProgressLine, At80ColumnsKeepsPhaseBarPercentageAndRate) {
    PhaseProgress p;
    p.phase = kPhaseSendingApplication;
    p.percent = 37;
    p.done = 99624;
    p.total = 269824;
    p.perSecond = 3817.1;
    p.secondsLeft = 44.2;
    EXPECT_EQ(ProgressLine("Uploading  : ", p, 80),
              "Uploading  : [########----------------]  37%  3.8 kB/s  0:45 left");
}

}  // namespace
