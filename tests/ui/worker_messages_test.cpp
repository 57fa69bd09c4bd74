// Messages and the end of the program from the job's worker: the UI thread
// shows them, only the worker waits, and the dialogs stay live meanwhile.

#include <atomic>
#include <thread>

#include "gui/core/message_box.h"
#include "gui/core/runtime.h"
#include "gui/core/worker.h"
#include "res/resource.h"
#include "tests/ui/ui_fixture.h"
#include "ui/engine_services.h"
#include "ui/main_dialog.h"
#include "ui/progress_dialog.h"

using velstro::gui::BoxIcon;
using velstro::gui::kIdCancel;
using velstro::gui::kIdOk;

namespace {

using velstro::engine::MessageKind;

class WorkerMessagesTest : public UiTest {
  protected:
    WorkerMessagesTest() { velstro::ui::InstallGuiServices(); }
    ~WorkerMessagesTest() override {
        if (worker_.joinable()) worker_.join();
    }

    // The worker shows a message, as the engine's phases do.
    void WorkerShows(std::string text, MessageKind kind) {
        worker_ = std::thread([this, text = std::move(text), kind] {
            velstro::ui::GuiJobObserver()->OnMessage(text, kind);
            dismissed_ = true;
        });
    }

    std::thread worker_;
    std::atomic<bool> dismissed_{false};
};

TEST_F(WorkerMessagesTest, BoxHoldsOnlyTheWorkerWhileTheDialogGoesOn) {
    struct Case {
        MessageKind kind;
        BoxIcon icon;
    };
    for (const Case& c : {Case{MessageKind::kWarning, BoxIcon::kWarning},
                          Case{MessageKind::kInformation, BoxIcon::kInformation}}) {
        SCOPED_TRACE(c.icon == BoxIcon::kWarning ? "warning" : "information");
        dismissed_ = false;
        backend.Click(kIdOk).Inspect([&] { WorkerShows("UPLOAD  COMPLEATED !", c.kind); });
        backend.AwaitPosted().Inspect([&] {
            ASSERT_FALSE(backend.Boxes().empty());
            const auto& box = backend.Boxes().back();
            EXPECT_EQ(box.text, "UPLOAD  COMPLEATED !");
            EXPECT_EQ(box.icon, c.icon);
            EXPECT_EQ(box.caption, velstro::gui::ExecutableTitle());
            EXPECT_FALSE(box.modal) << "the box must not hold the UI thread";
            EXPECT_FALSE(dismissed_) << "the worker waits until the box is dismissed";
            LastJob()->Link().SetPhase(kPhaseSendingApplication);
        });
        backend.Tick().Inspect([&] {
            EXPECT_EQ(Top().GetText(IDC_PHASE), "Uploading  : ")
                << "the dialog goes on under the box";
        });
        backend.DismissWorkerBox().Click(kIdCancel);

        velstro::ui::ProgressDialog("", "", "").RunModal();
        worker_.join();
        EXPECT_TRUE(dismissed_);
    }
}

TEST_F(WorkerMessagesTest, CancelUnderAWorkersBoxLeavesTheBoxForTheWorker) {
    backend.Type(IDC_IMAGE_NAME, "app.bin").Click(kIdOk).Click(kIdOk).Inspect([&] {
        WorkerShows("Erase Error !!", MessageKind::kWarning);
    });
    backend.AwaitPosted().Click(kIdCancel);  // the progress dialog ends under the box
    backend.Inspect([&] {
        EXPECT_EQ(Top().State().Template().id, IDD_VELSTRO_DIALOG);
        EXPECT_EQ(backend.PendingWorkerBoxes(), 1) << "the box outlives the progress dialog";
        EXPECT_FALSE(dismissed_);
    });
    backend.DismissWorkerBox().PressEscape();

    velstro::ui::MainDialog().RunModal();
    worker_.join();
    EXPECT_TRUE(dismissed_);
}

TEST_F(WorkerMessagesTest, NewJobSaysItWaitsWhileTheEarlierJobsBoxIsOpen) {
    constexpr const char* kWaiting = "Waiting for the last message...";
    backend.Type(IDC_IMAGE_NAME, "app.bin").Click(kIdOk).Click(kIdOk).Inspect([&] {
        // A worker started before the next job's has completed and waits on
        // its box.
        velstro::gui::StartWorker([this] {
            velstro::ui::GuiJobObserver()->OnMessage("UPLOAD  COMPLEATED !",
                                                     MessageKind::kInformation);
            dismissed_ = true;
        });
        worker_ = std::thread(backend.Workers().back());
        LastJob()->Link().SetPhase(kPhaseFinished);
        LastJob()->Link().SetProgress(9728);
    });
    backend.AwaitPosted()
        .Click(kIdCancel)  // out of the first progress dialog, the box stays
        .Click(kIdOk)      // Start
        .Click(kIdOk)      // OK in the new progress dialog
        .Inspect([&] { EXPECT_EQ(Top().GetText(IDC_PHASE), kWaiting); })
        .Tick()
        .Inspect([&] {
            EXPECT_EQ(Top().GetText(IDC_PHASE), kWaiting) << "not the earlier job's phase";
        });
    backend.DismissWorkerBox()
        .Inspect([&] {
            worker_.join();
            EXPECT_TRUE(dismissed_);
        })
        .Tick()
        .Inspect([&] { EXPECT_EQ(Top().GetText(IDC_PHASE), "Connecting..."); })
        .Inspect([] { LastJob()->Link().SetPhase(kPhaseSynchronised); })
        .Tick()
        .Inspect([&] { EXPECT_EQ(Top().GetText(IDC_PHASE), "Connect OK!"); })
        .Click(kIdCancel)
        .PressEscape();

    velstro::ui::MainDialog().RunModal();
}

TEST_F(WorkerMessagesTest, OwnJobsBoxIsNoReasonToWait) {
    // The dialog's own job: with no files to read it shows its box.
    backend.Type(IDC_IMAGE_NAME, "velstro-no-such-image.bin")
        .Click(kIdOk)
        .Click(kIdOk)
        .Inspect([&] { worker_ = std::thread(backend.Workers().back()); });
    backend.AwaitPosted()
        .Inspect([] { LastJob()->Link().SetPhase(kPhaseErasing); })
        .Tick()
        .Inspect([&] {
            EXPECT_EQ(Top().GetText(IDC_PHASE), "Erase :") << "the dialog's own job is not waiting";
        });
    backend.DismissWorkerBox().Click(kIdCancel).PressEscape();

    velstro::ui::MainDialog().RunModal();
    worker_.join();
}

TEST_F(WorkerMessagesTest, ClosingTheMainDialogUnderPortOpenErrorStillEndsWithOne) {
    backend.Type(IDC_IMAGE_NAME, "app.bin").Click(kIdOk).Click(kIdOk).Inspect([&] {
        worker_ = std::thread([this] {
            // As the engine shows it: the system's text, then the reason.
            velstro::ui::GuiJobObserver()->OnMessage(
                "Port Open Error\nNo such port: /dev/velstro-no-such-port.", MessageKind::kWarning);
            dismissed_ = true;
        });
    });
    // The main dialog ends while the box is still open.
    backend.AwaitPosted().Click(kIdCancel).PressEscape();

    velstro::ui::MainDialog().RunModal();
    EXPECT_FALSE(velstro::gui::ProgramEnding());
    EXPECT_EQ(velstro::gui::ProgramExitCode(), 1);

    backend.DismissWorkerBox().Click(kIdCancel);  // lets the worker go
    velstro::ui::ProgressDialog("", "", "").RunModal();
    worker_.join();
    EXPECT_TRUE(dismissed_);
}

TEST_F(WorkerMessagesTest, EndOfProgramFromTheWorkerUnwindsEveryDialog) {
    backend.Type(IDC_IMAGE_NAME, "app.bin").Click(kIdOk).Click(kIdOk).Inspect([&] {
        // As after "Port Open Error": the worker ends the program and never
        // returns from it.
        std::thread([] { velstro::ui::GuiJobServices().endProgram(1); }).detach();
    });
    backend.AwaitPosted();

    velstro::ui::MainDialog().RunModal();
    EXPECT_TRUE(velstro::gui::ProgramEnding());
    EXPECT_EQ(velstro::gui::ProgramExitCode(), 1);
    EXPECT_EQ(backend.DialogsOpened(), (std::vector<int>{IDD_VELSTRO_DIALOG, IDD_CHECKBOX}));
}

}  // namespace
