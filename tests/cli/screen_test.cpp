// What a person sees of the progress views, on a model of a terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/jobs_view.h"
#include "engine/upload_job.h"
#include "tests/cli/screen_model.h"

namespace {

using velstro::cli::JobEvent;
using velstro::cli::JobsView;
using velstro::cli::PhaseProgress;
using velstro::test::ScreenModel;
using namespace std::chrono_literals;

// Each line is framed in bars with a two-space indent, so trailing blanks and empty rows stay
// visible in a failure message; for example {"ab", ""} gives "  |ab|\n  ||\n".
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "  |" + line + "|\n";
    return out;
}

// Standard error as a file, fed to the screen model after each step.
class ScreenTest : public ::testing::Test {
  protected:
    // The view writes into this temporary file as if it were standard error. If tmpfile fails, the
    // pointer stays null: SetUp then stops each test before its body runs, and the destructor
    // closes only a real stream.
    ScreenTest() : err_(std::tmpfile()) {}
    ~ScreenTest() override {
        if (err_ != nullptr) std::fclose(err_);
    }
    void SetUp() override { ASSERT_NE(err_, nullptr) << "expected a temporary file, none came"; }

    // What was written since the last call goes to the screen.
    void Update() {
        // The flush must come first, or bytes the view has buffered would be missed. Reading
        // starts at read_, the count already fed, so each byte reaches the screen model once and
        // in the order written.
        std::fflush(err_);
        std::fseek(err_, static_cast<long>(read_), SEEK_SET);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, err_)) > 0) {
            screen_.Feed(std::string_view(buffer, n));
            read_ += n;
        }
        // Seeking to the end after the reads gives the switch from reading to writing that stdio
        // needs on an update stream, so the view's next output is appended.
        std::fseek(err_, 0, SEEK_END);
    }

    // A progress event for an image of 269824 bytes at a fixed rate. For percent 37, done =
    // 9983488 / 100 = 99834 by integer division, and secondsLeft = 169990 / 3817.1, about 44.5 s.
    static JobEvent Image(int percent) {
        PhaseProgress p;
        p.phase = kPhaseSendingApplication;
        p.percent = percent;
        p.done = 269824 * percent / 100;
        p.total = 269824;
        p.perSecond = 3817.1;
        p.secondsLeft = (269824.0 - static_cast<double>(p.done)) / 3817.1;
        return {.kind = JobEvent::Kind::kProgress, .phase = p.phase, .progress = p};
    }

    // The phase text set here is what the progress line carries before its percentage; the
    // plain-line test expects "COM3: Uploading  : 0%".
    static JobEvent StartImage() {
        return {.kind = JobEvent::Kind::kPhase,
                .phase = kPhaseSendingApplication,
                .text = "Uploading  : "};
    }

    // One port's view, as velstro-cli shows a lone job.
    JobsView LoneJob(JobsView::Mode mode = JobsView::Mode::kTerminal) {
        // The second stream is null. The row lambda returns 12, matching screen_'s 12 rows, and
        // columns_ is read when the view is made.
        return JobsView(err_, nullptr, mode, {"/dev/ttyUSB0"}, columns_, [] { return 12; });
    }

    // Every byte written so far.
    std::string Written() {
        // Unlike Update, this rewinds and reads every byte. It leaves read_ alone, so Update's
        // position is unaffected, and it seeks back to the end before the view writes again.
        std::fflush(err_);
        std::rewind(err_);
        std::string all;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, err_)) > 0) all.append(buffer, n);
        std::fseek(err_, 0, SEEK_END);
        return all;
    }

    // The event, and a redraw as the job's loop does.
    void Step(JobsView& view, const JobEvent& e) {
        // The fake clock moves 200 ms before each redraw, so every Refresh comes at a later time
        // than the one before; now_ only moves here and in Advance.
        view.Apply(0, e);
        now_ += 200ms;
        view.Refresh(now_, columns_);
    }

    std::FILE* err_;
    // The number of err_'s bytes already fed to screen_.
    std::size_t read_ = 0;
    // Passed to every Refresh; a test that resizes screen_ must set it to the same width.
    int columns_ = 100;
    // 100 columns by 12 rows, matching columns_ and LoneJob's row lambda.
    ScreenModel screen_{100, 12};
    JobsView::Clock::time_point now_{};
};

TEST_F(ScreenTest, AFailureLeavesTheLineWhereTheJobStoppedAndDrawsNoMore) {
    JobsView view = LoneJob();
    Step(view, StartImage());
    // Shown at the failure, before the next redraw was due.
    view.Apply(0, Image(37));
    Step(view, JobEvent{.kind = JobEvent::Kind::kMessage,
                        .text = "[E-91]  Port connection lost !",
                        .detail = "Input/output error",
                        .error = true});
    // This progress comes after the failure. The expectation of exactly three lines, with 37% on
    // the first, means nothing of it is drawn.
    Step(view, Image(38));
    view.Finish();
    Update();
    const std::vector<std::string> lines = screen_.Lines();
    ASSERT_EQ(lines.size(), 3u) << "expected the line, the message and its reason, came:\n"
                                << Joined(lines);
    EXPECT_NE(lines[0].find(" 37%"), std::string::npos) << Joined(lines);
    EXPECT_EQ(lines[1], "[E-91]  Port connection lost !");
    EXPECT_EQ(lines[2], "Input/output error");
}

// Ctrl-C: the terminal echoes "^C" under the line; the cancel text takes
// that row whole.
TEST_F(ScreenTest, TheCancelTextComesUnderTheLineInPlaceOfTheEcho) {
    JobsView view = LoneJob();
    Step(view, StartImage());
    Step(view, Image(37));
    // The view's bytes so far reach the model before the echo, keeping the order a real terminal
    // would see.
    Update();
    // The echo goes straight to the model, not through err_, so read_ and Written() do not include
    // it.
    screen_.Feed("^C");
    view.Finish();
    // Finish comes before Failure. The two expected lines mean the cancel text took over the row
    // holding "^C" rather than adding a third.
    view.Failure("Cancelled (SIGINT) while \"Uploading  : \"");
    Update();
    const std::vector<std::string> lines = screen_.Lines();
    ASSERT_EQ(lines.size(), 2u) << Joined(lines);
    EXPECT_NE(lines[0].find(" 37%"), std::string::npos) << Joined(lines);
    EXPECT_EQ(lines[1], "Cancelled (SIGINT) while \"Uploading  : \"");
}

TEST_F(ScreenTest, AMessageComesAboveTheLineThatGoesOn) {
    JobsView view = LoneJob();
    Step(view, StartImage());
    Step(view, Image(37));
    Step(view,
         JobEvent{.kind = JobEvent::Kind::kHint, .text = "No answer from the device for 5 s"});
    // After the hint, the progress goes on. Two lines are expected: the hint above and the redrawn
    // 38% line below it, with no copy of the 37% line left behind.
    Step(view, Image(38));
    Update();
    const std::vector<std::string> lines = screen_.Lines();
    ASSERT_EQ(lines.size(), 2u) << Joined(lines);
    EXPECT_EQ(lines[0], "No answer from the device for 5 s");
    EXPECT_NE(lines[1].find(" 38%"), std::string::npos) << Joined(lines);
}

// A console that prints escape sequences instead of carrying them out: the
// line is redrawn by a carriage return, blanks cover what a shorter text
// leaves of a longer one, and a message and a failure still come above and
// below it.
TEST_F(ScreenTest, AConsoleLineIsRedrawnWithCarriageReturnsAndBlanksOnly) {
    JobsView view = LoneJob(JobsView::Mode::kLine);
    Step(view, StartImage());
    Step(view, Image(37));
    Step(view,
         JobEvent{.kind = JobEvent::Kind::kHint, .text = "No answer from the device for 5 s"});
    Step(view, Image(38));
    Step(view, JobEvent{.kind = JobEvent::Kind::kPhase, .phase = 9, .text = "Upload Finished"});
    Step(view, JobEvent{.kind = JobEvent::Kind::kMessage,
                        .text = "[E-91]  Port connection lost !",
                        .detail = "Input/output error",
                        .error = true});
    view.Finish();
    Update();
    // The raw bytes are checked, not the screen: the screen shows only the outcome of what was
    // written.
    const std::string bytes = Written();
    EXPECT_EQ(bytes.find('\033'), std::string::npos)
        << "expected no escape sequence, came: " << bytes;
    const std::vector<std::string> lines = screen_.Lines();
    // No row keeps an "Uploading" progress text. The later phase text "Upload Finished" is
    // expected over it, with blanks covering the longer progress.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"No answer from the device for 5 s", "Upload Finished",
                                        "[E-91]  Port connection lost !", "Input/output error"}))
        << Joined(lines);
}

// Several jobs cannot be redrawn by a carriage return: their lines come as
// plain lines.
TEST_F(ScreenTest, SeveralJobsOnAConsoleGetPlainLines) {
    JobsView view(err_, nullptr, JobsView::Mode::kLine, {"COM3", "COM4"}, columns_,
                  [] { return 12; });
    view.Apply(0, StartImage());
    view.Apply(1, StartImage());
    // A single redraw one second past the fixture's start time, with no Step, so both jobs are
    // drawn once.
    view.Refresh(now_ + 1s, columns_);
    Update();
    EXPECT_EQ(screen_.Lines(),
              (std::vector<std::string>{"COM3: Uploading  : 0%", "COM4: Uploading  : 0%"}))
        << Joined(screen_.Lines());
}

// Each narrower width is followed by one more progress event. Exactly one line, shorter than the
// width, must remain, so no wrapped rows of the 100-column line may be left on screen.
TEST_F(ScreenTest, ANarrowedTerminalKeepsNoRowsOfTheWiderLine) {
    JobsView view = LoneJob();
    Step(view, StartImage());
    Step(view, Image(37));
    Update();
    for (int columns : {60, 30}) {
        screen_.Resize(columns);
        // Step passes columns_ to Refresh, so it has to follow the model's new width.
        columns_ = columns;
        Step(view, Image(38));
        Update();
        const std::vector<std::string> lines = screen_.Lines();
        ASSERT_EQ(lines.size(), 1u) << "at " << columns << " columns expected one line, came:\n"
                                    << Joined(lines);
        EXPECT_LT(lines[0].size(), static_cast<std::size_t>(columns)) << lines[0];
    }
}

// Many ports: one process per port reports in JSON lines.
class ManyPortsScreenTest : public ScreenTest {
  protected:
    std::vector<std::string> Ports(int count) {
        std::vector<std::string> ports;
        // Names run /dev/ttyUSB0 up to /dev/ttyUSB(count-1).
        for (int i = 0; i < count; ++i) ports.push_back("/dev/ttyUSB" + std::to_string(i));
        return ports;
    }

    // Each port a step further, and a redraw, as the parent's loop does.
    void Advance(JobsView& view, int percent) {
        // Every job gets the same percentage, then one redraw and one Update, so the screen is
        // checked against what a single loop pass writes.
        for (std::size_t i = 0; i < view.Jobs().size(); ++i) view.Apply(i, Image(percent));
        now_ += 200ms;
        view.Refresh(now_, columns_);
        Update();
    }

    // This overload hides the base class's static StartImage(), which is why that one has to be
    // named with ScreenTest:: below.
    void StartImage(JobsView& view) {
        for (std::size_t i = 0; i < view.Jobs().size(); ++i)
            view.Apply(i, ScreenTest::StartImage());
    }

    static JobEvent Ended(int status, const char* outcome, const char* reason = "") {
        // The event is built with its kind only; result is assigned after, and reason defaults to
        // an empty text.
        JobEvent e{.kind = JobEvent::Kind::kResult};
        e.result = {.exitStatus = status, .outcome = outcome, .reason = reason};
        return e;
    }
};

// For 3, 12 and 30 ports on a 12-row screen, 38 further redraws and one hint may push at most one
// row into the history: the hint's.
TEST_F(ManyPortsScreenTest, RedrawsKeepTheHistoryAsItWas) {
    struct Case {
        const char* what;
        int ports;
        int rows;
    } cases[] = {
        {"a block at the top of the screen", 3, 12},
        {"a block as tall as the screen", 12, 12},
        {"a block taller than the screen", 30, 12},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh screen, but read_ is not reset, so only bytes written from here
        // on reach it.
        screen_ = ScreenModel(columns_, c.rows);
        JobsView view(err_, nullptr, JobsView::Mode::kTerminal, Ports(c.ports), columns_,
                      [&c] { return c.rows; });
        StartImage(view);
        Advance(view, 1);
        // The baseline is taken after the first redraw, so rows the block's first drawing scrolls
        // away are not counted.
        const std::size_t before = screen_.history().size();
        for (int percent = 2; percent < 40; ++percent) Advance(view, percent);
        view.Apply(0, JobEvent{.kind = JobEvent::Kind::kHint, .text = "check the wiring"});
        Advance(view, 40);
        EXPECT_LE(screen_.history().size(), before + 1)
            << c.what << ": expected only the message to scroll away, came "
            << screen_.history().size() - before << " rows into the history:\n"
            << Joined(screen_.history());
        EXPECT_LT(screen_.Lines().size(), static_cast<std::size_t>(c.rows)) << c.what;
    }
}

TEST_F(ManyPortsScreenTest, TheFinalLinesAreWholeInANarrowTerminal) {
    columns_ = 30;
    screen_ = ScreenModel(columns_, 12);
    JobsView view(err_, nullptr, JobsView::Mode::kTerminal, Ports(2), columns_, [] { return 12; });
    StartImage(view);
    Advance(view, 50);
    view.Apply(0, Ended(3, "failed", "[E-91]  Port connection lost !: Input/output error"));
    view.Apply(1, Ended(0, "done"));
    view.Finish();
    Update();
    std::string shown;
    // Rows of exactly 30 characters are taken as wrapped and joined to the next row without a
    // newline, so a result line wrapped over several rows is searched for whole, across history
    // and screen.
    for (const std::string& row : screen_.history()) shown += row.size() == 30 ? row : row + "\n";
    for (const std::string& row : screen_.Rows()) shown += row.size() == 30 ? row : row + "\n";
    EXPECT_NE(shown.find("/dev/ttyUSB0  [E-91]  Port connection lost !: Input/output error\n"),
              std::string::npos)
        << "expected the whole result line, came:\n"
        << shown;
    // The job that ended with outcome "done" is expected to read "flashed".
    EXPECT_NE(shown.find("/dev/ttyUSB1  flashed\n"), std::string::npos) << shown;
}

}  // namespace
