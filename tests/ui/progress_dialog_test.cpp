// The progress dialog: its idle start, OK starting one job, the timer
// following the job's phase and progress, and Cancel.

#include "ui/progress_dialog.h"

#include <cstdint>
#include <memory>

#include "platform/serial_port.h"
#include "res/resource.h"
#include "tests/ui/ui_fixture.h"

using velstro::gui::kIdCancel;
using velstro::gui::kIdOk;

namespace {

// The notice is expected in IDC_NOTICE once OK has been pressed, and empty before that.
constexpr const char* kNotice = "Caution ! Don't power off during upload the Software.";

// A port that only notes that it was closed.
class ClosingPort : public velstro::platform::SerialPort {
  public:
    // closes points to a counter owned by the test. The counter lives for the whole loop
    // iteration, which covers the dialog's run and the close.
    explicit ClosingPort(int* closes) : closes_(closes) {}
    // Reads always fail and writes always return false, so no transfer can make progress through
    // this port. Only Close is observed.
    velstro::platform::ReadOutcome ReadByte(std::uint8_t&) override {
        return velstro::platform::ReadOutcome::kFailure;
    }
    bool Write(const std::uint8_t*, std::size_t) override { return false; }
    void Close() override { ++*closes_; }

  private:
    int* closes_;
};

class ProgressDialogTest : public UiTest {
  protected:
    // Shows a progress dialog with the names the main dialog would give.
    static int RunDialog() {
        // The three names are the full path, the shown name and the port. The tests check that the
        // request takes the full path, not the shown name.
        return velstro::ui::ProgressDialog("/images/app.bin", "app.bin", "COM2").RunModal();
    }

    // The job's status as the timer will read it: the test plays its worker.
    static void Job(int phase, int progress) {
        ASSERT_NE(LastJob(), nullptr) << "expected OK to have started a job";
        LastJob()->Link().SetPhase(phase);
        LastJob()->Link().SetProgress(progress);
    }

    std::vector<std::string>& BarLog() { return Top().BarLog(IDC_PROGRESS); }
};

TEST_F(ProgressDialogTest, OpensIdleAndCancelStartsNothing) {
    backend.Inspect([&] {
        EXPECT_EQ(Top().State().Caption(), "Dialog");
        EXPECT_EQ(Top().GetText(IDC_PHASE), "Press [OK] to start");
        EXPECT_EQ(Top().GetText(IDC_NOTICE), "");
        EXPECT_TRUE(Top().Timers().empty()) << "no timer runs before OK";
    });
    // A tick before OK, with no timer running, must leave the dialog idle.
    backend.Tick().Click(kIdCancel);

    EXPECT_EQ(RunDialog(), kIdCancel);
    EXPECT_TRUE(backend.Workers().empty());
    EXPECT_EQ(LastJob(), nullptr) << "no job without OK";
}

TEST_F(ProgressDialogTest, OkOrEnterStartsOneWorkerWithTheNames) {
    for (const bool byEnter : {false, true}) {
        SCOPED_TRACE(byEnter ? "Enter" : "OK");
        if (byEnter) {
            backend.PressEnter();
        } else {
            backend.Click(kIdOk);
        }
        backend.Inspect([&] {
            EXPECT_EQ(Top().GetText(IDC_PHASE), "Connecting...");
            EXPECT_EQ(Top().GetText(IDC_NOTICE), kNotice);
            EXPECT_EQ(BarLog(), std::vector<std::string>{"SetRange(0,10000)"})
                << "the range is set, the position left at its start";
            // Exactly one timer is expected: id 1, with interval 50.
            EXPECT_EQ(Top().Timers(), (std::map<unsigned, unsigned>{{1u, 50u}}));
        });
        backend.Click(kIdCancel);
        // Workers are counted relative to the earlier iteration, since both iterations share the
        // backend.
        const auto workersBefore = backend.Workers().size();
        RunDialog();

        ASSERT_EQ(backend.Workers().size(), workersBefore + 1);
        ASSERT_NE(LastJob(), nullptr) << "expected the worker to run the dialog's job";
        const velstro::engine::JobRequest& request = LastJob()->Request();
        EXPECT_EQ(request.loader, "h8s_user.bin");
        EXPECT_EQ(request.image, "/images/app.bin") << "the chosen path, not the shown name";
        EXPECT_EQ(request.port, "COM2");
    }
}

TEST_F(ProgressDialogTest, SecondOkDoesNothing) {
    backend.Click(kIdOk);
    // The tick shows the loader phase first, so the check after the second OK can tell whether any
    // text changed.
    backend.Inspect([] { Job(kPhaseSendingLoader, 0); }).Tick();
    backend.Click(kIdOk).Inspect([&] {
        EXPECT_EQ(Top().GetText(IDC_PHASE), "Transferring loader program !")
            << "a second OK changes no text";
    });
    backend.Click(kIdCancel);
    RunDialog();
    EXPECT_EQ(backend.Workers().size(), 1u) << "a dialog starts one job";
}

TEST_F(ProgressDialogTest, TimerShowsEachNewPhaseThenFollowsTheProgress) {
    struct Case {
        int phase;
        const char* text;  // what the phase line shows after the change
        std::vector<std::string> barOnChange;
    };
    const std::vector<std::string> reset{"SetRange(0,10000)", "SetPos(0)"};
    // For example, kPhaseErasing shows "Erase :" and resets the range and position. kPhaseFinished
    // and the unknown code 8 leave the bar alone on the change, and code 8 also keeps the
    // "Connecting..." that OK wrote.
    const Case cases[] = {
        {kPhaseSynchronising, "Connecting...", reset},
        {kPhaseSynchronised, "Connect OK!", reset},
        {kPhaseErasing, "Erase :", reset},
        {kPhaseSendingLoader, "Transferring loader program !", reset},
        {kPhaseLoaderSent, "Transfer Complete !", reset},
        {kPhaseSendingApplication, "Uploading  : ", reset},
        {kPhaseFinished, "Upload Finished", {}},
        {8, "Connecting...", {}},  // a code without text leaves the screen as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("phase " + std::to_string(c.phase));
        // The progress read with a new phase belongs to the phase before;
        // above 10000 it is still handed on unchanged.
        backend.Click(kIdOk).Inspect([&] {
            // The log is cleared after OK has set the range, so only the calls made by the next
            // tick are compared. 10240 deliberately exceeds the range of 10000.
            BarLog().clear();
            Job(c.phase, 10240);
        });
        backend.Tick().Inspect([&] {
            EXPECT_EQ(Top().GetText(IDC_PHASE), c.text);
            EXPECT_EQ(BarLog(), c.barOnChange);
            BarLog().clear();
        });
        // The second tick sees the same phase, so the text stays and only the position follows the
        // progress, unchanged at 10240.
        backend.Tick().Inspect([&] {
            EXPECT_EQ(Top().GetText(IDC_PHASE), c.text) << "a phase is shown once";
            EXPECT_EQ(BarLog(), std::vector<std::string>{"SetPos(10240)"});
        });
        backend.Click(kIdCancel);
        RunDialog();
    }
}

TEST_F(ProgressDialogTest, ShowsOnlyThePhasesItSeesInTheirOrder) {
    backend.Click(kIdOk);
    std::vector<std::string> shown;
    // 5 falls between two ticks.
    for (const int phase :
         {kPhaseSynchronising, kPhaseSynchronised, kPhaseLoaderSent, kPhaseErasing, kPhaseErasing,
          kPhaseSendingApplication, kPhaseFinished}) {
        backend.Inspect([phase] { Job(phase, 100); }).Tick().Inspect([&] {
            // Repeated texts are collapsed, so the duplicated kPhaseErasing contributes one entry,
            // and the list holds each phase change in the order it was seen.
            if (shown.empty() || shown.back() != Top().GetText(IDC_PHASE)) {
                shown.push_back(Top().GetText(IDC_PHASE));
            }
        });
    }
    backend.Click(kIdCancel);
    RunDialog();
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Connecting...", "Connect OK!", "Transfer Complete !",
                                        "Erase :", "Uploading  : ", "Upload Finished"}));
}

// An earlier job still ending may write its status after this job was
// armed; this job's worker then sets it back to idle, which the dialog shows
// as its own start.
TEST_F(ProgressDialogTest, IdleAfterAnotherPhaseShowsTheStartAgain) {
    backend.Click(kIdOk);
    // Two ticks: the first shows the finished phase, the second follows its progress. The later
    // idle code is then a real change.
    backend.Inspect([] { Job(kPhaseFinished, 9728); }).Tick(2);
    backend.Inspect([&] {
        BarLog().clear();
        Job(kPhaseIdle, 0);
    });
    backend.Tick().Inspect([&] {
        EXPECT_EQ(Top().GetText(IDC_PHASE), "Connecting...");
        // Idle after another phase resets the bar as any new phase does, and shows the text that
        // OK shows.
        EXPECT_EQ(BarLog(), (std::vector<std::string>{"SetRange(0,10000)", "SetPos(0)"}));
    });
    backend.Click(kIdCancel);
    RunDialog();
}

TEST_F(ProgressDialogTest, EveryCancelClosesTheJobsPortAndEndsTheDialog) {
    using Step = void (*)(velstro::gui::scripted::ScriptedBackend&);
    const std::pair<const char*, Step> ways[] = {
        {"Cancel", [](auto& b) { b.Click(kIdCancel); }},
        {"Esc", [](auto& b) { b.PressEscape(); }},
        {"close box", [](auto& b) { b.CloseBox(); }},
    };
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        int closes = 0;
        backend.Click(kIdOk).Inspect([&] {
            // The worker has opened the port.
            ASSERT_NE(LastJob(), nullptr);
            // The port is handed to the job's link, as the worker does once it has opened one.
            // Each way out must close it exactly once and leave the link without an open port.
            LastJob()->Link().UsePort(std::make_unique<ClosingPort>(&closes));
        });
        cancel(backend);
        EXPECT_EQ(RunDialog(), kIdCancel);
        EXPECT_EQ(closes, 1) << "Cancel closes the port under the worker";
        EXPECT_FALSE(LastJob()->Link().PortOpen());
    }
}

}  // namespace
