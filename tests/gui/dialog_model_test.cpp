// The framework's model of a dialog: what the program and the user change,
// and what of it a backend is asked to show; and the dialog that the
// program binds its handlers to.

#include "gui/core/dialog_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/core/dialog.h"
#include "gui/core/runtime.h"
#include "gui/scripted/scripted_backend.h"

namespace {

using namespace velstro::gui;

constexpr int kList = 10, kEdit = 11, kBar = 12;
constexpr ControlTemplate kControls[] = {
    {kList, ControlKind::kComboBox, "ignored", 0, 0, 10, 10, 0},
    {kIdOk, ControlKind::kPushButton, "OK", 0, 0, 10, 10, 0},
    {kIdCancel, ControlKind::kPushButton, "Cancel", 0, 0, 10, 10, 0},
    {kEdit, ControlKind::kEdit, "start", 0, 0, 10, 10, 0},
    {kBar, ControlKind::kProgressBar, "", 0, 0, 10, 10, 0},
    {kNoControlId, ControlKind::kStatic, "label", 0, 0, 10, 10, 0},
};
constexpr DialogTemplate kDialog{1, "Caption", 0, 0, 100, 100, "Sans", 9, 0, 0, kControls};

struct NoEvents : DialogEvents {
    void OnCommand(int) override {}
    void OnMenu(unsigned) override {}
    void OnTimer(unsigned) override {}
};

// Records what it is asked to show, with the model's state at that moment.
class RecordingPeer : public DialogPeer {
  public:
    explicit RecordingPeer(const DialogModel& model) : model_(model) {}
    int RunModal() override { return 0; }
    void EndModal(int) override {}
    void Show(int id, Change what) override {
        const ControlState* state = model_.Control(id);
        shown.push_back(std::to_string(id) + ":" + std::to_string(static_cast<int>(what)) +
                        (state != nullptr ? " sel " + std::to_string(state->selection) : ""));
    }
    void SetTimer(unsigned, unsigned) override {}
    void KillTimer(unsigned) override {}

    std::vector<std::string> shown;

  private:
    const DialogModel& model_;
};

class DialogModelTest : public ::testing::Test {
  protected:
    DialogModelTest() { model.SetPeer(&peer); }
    NoEvents events;
    DialogModel model{kDialog, events};
    RecordingPeer peer{model};
};

TEST_F(DialogModelTest, StartsFromTheTemplate) {
    EXPECT_EQ(model.GetText(0), "Caption");
    EXPECT_EQ(model.GetText(kEdit), "start");
    EXPECT_EQ(model.GetText(kList), "") << "a list's text is its selection, none at first";
    EXPECT_EQ(model.Control(kNoControlId), nullptr) << "unaddressed controls have no state";
}

TEST_F(DialogModelTest, ListKeepsTheGivenOrderAndTheUsersChoice) {
    for (const char* port : {"COM3", "COM1", "/dev/ttyS0"}) model.AddItem(kList, port);
    model.UserSelected(kList, 1);
    model.AddItem(kList, "COM2");
    EXPECT_EQ(model.Control(kList)->items,
              (std::vector<std::string>{"COM3", "COM1", "/dev/ttyS0", "COM2"}))
        << "entries stay in the order given, unsorted";
    EXPECT_EQ(model.GetText(kList), "COM1") << "an entry added after it keeps the choice";

    model.Select(kList, 4);  // beyond the list: ignored
    EXPECT_EQ(model.GetText(kList), "COM1");
    model.Select(kList, -1);
    EXPECT_EQ(model.GetText(kList), "");
    EXPECT_EQ(peer.shown.back(), "10:1 sel -1") << "the backend sees the cleared selection";
}

TEST_F(DialogModelTest, WhatTheUserDoesIsKeptButNotShownBack) {
    model.UserEdited(kEdit, "image.bin");
    model.UserSelected(kList, 0);  // beyond an empty list: ignored
    EXPECT_EQ(model.GetText(kEdit), "image.bin");
    EXPECT_EQ(model.GetText(kList), "");
    EXPECT_TRUE(peer.shown.empty());

    // The program's changes are shown; a text does not select in a list.
    model.SetText(kEdit, "other.bin");
    model.SetText(kList, "COM1");
    model.SetRange(kBar, 0, 10000);
    model.SetPos(kBar, 5);
    model.SetPos(kEdit, 5);  // not a progress bar
    EXPECT_EQ(model.Control(kBar)->pos, 5);
    EXPECT_EQ(peer.shown, (std::vector<std::string>{"11:0 sel -1", "12:2 sel -1", "12:3 sel -1"}));
}

// The dialog on the tests' backend: what a button runs, and what OK and
// Cancel do when the program binds nothing to them.
class DialogTest : public ::testing::Test {
  protected:
    DialogTest() {
        backend.onFault = [](const std::string& what) {
            ADD_FAILURE() << "script fault: " << what;
        };
        InstallResources({dialogs, {}, {}});
    }
    ~DialogTest() override { EXPECT_TRUE(backend.ScriptDone()) << "steps were left in the script"; }

    const DialogTemplate dialogs[1] = {kDialog};
    scripted::ScriptedBackend backend;
    BackendInstallation installed{backend};
};

TEST_F(DialogTest, ButtonsRunTheirHandlersAndOkCancelEndByDefault) {
    struct Case {
        const char* name;
        int click;
        bool bindOk;
        int result;  // what the run returns after the click and an Esc
    };
    const Case cases[] = {
        {"OK unbound ends with OK", kIdOk, false, kIdOk},
        {"OK bound runs its handler only", kIdOk, true, kIdCancel},
        {"Cancel unbound ends with Cancel", kIdCancel, false, kIdCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog dialog(kDialog.id);
        int okRuns = 0;
        if (c.bindOk) dialog.On(kIdOk, [&] { ++okRuns; });
        backend.Click(c.click);
        if (c.result == kIdCancel && c.click != kIdCancel) backend.PressEscape();
        EXPECT_EQ(dialog.RunModal(), c.result);
        EXPECT_EQ(okRuns, c.bindOk ? 1 : 0);
    }
}

TEST_F(DialogTest, StateSetBeforeTheRunIsWhatTheWindowShows) {
    Dialog dialog(kDialog.id);
    dialog.SetText(kEdit, "image.bin");
    dialog.AddItem(kList, "COM1");
    dialog.Select(kList, 0);
    dialog.OnMenu(0x10, "About", [] {});  // the template has no system menu
    backend.Inspect([&] {
        const DialogModel& shown = backend.TopDialog()->Model();
        EXPECT_EQ(shown.GetText(kEdit), "image.bin");
        EXPECT_EQ(shown.GetText(kList), "COM1");
        EXPECT_TRUE(shown.Menu().empty()) << "no system menu, no entries";
    });
    backend.PressEscape();
    dialog.RunModal();
    EXPECT_EQ(dialog.Text(kEdit), "image.bin") << "the state outlives the window";
}

TEST_F(DialogTest, MissingTemplateRunsNothing) {
    Dialog dialog(999);
    dialog.SetText(kEdit, "x");
    EXPECT_EQ(dialog.RunModal(), -1);
    EXPECT_EQ(dialog.Text(kEdit), "");
    EXPECT_TRUE(backend.DialogsOpened().empty());
}

}  // namespace
