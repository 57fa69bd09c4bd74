// The dialog: its state as the program and the user change it, and what a
// button, Enter, Esc and the system menu run.

#include "gui/core/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/core/runtime.h"
#include "gui/scripted/scripted_backend.h"

namespace {

using namespace velstro::gui;

constexpr int kList = 10, kEdit = 11, kBar = 12, kOther = 13;
constexpr unsigned kAbout = 0x10;
constexpr ControlTemplate kControls[] = {
    {kList, ControlKind::kComboBox, "ignored", 0, 0, 10, 10, 0},
    {kIdOk, ControlKind::kPushButton, "OK", 0, 0, 10, 10, 0},
    {kIdCancel, ControlKind::kPushButton, "Cancel", 0, 0, 10, 10, 0},
    {kOther, ControlKind::kPushButton, "Other", 0, 0, 10, 10, 0},
    {kEdit, ControlKind::kEdit, "start", 0, 0, 10, 10, 0},
    {kBar, ControlKind::kProgressBar, "", 0, 0, 10, 10, 0},
    {kNoControlId, ControlKind::kStatic, "label", 0, 0, 10, 10, 0},
};
// Both templates share one control list; only id 2 carries kStyleSysMenu, so only a dialog built
// from it takes system menu entries.
constexpr DialogTemplate kDialogs[] = {
    {1, "Caption", 0, 0, 100, 100, "Sans", 9, 0, 0, kControls},
    {2, "With menu", 0, 0, 100, 100, "Sans", 9, kStyleSysMenu, 0, kControls},
};

// Installs the templates before any test builds a Dialog, and turns each script fault into a test
// failure rather than a crash.
class DialogTest : public ::testing::Test {
  protected:
    DialogTest() {
        backend.onFault = [](const std::string& what) {
            ADD_FAILURE() << "script fault: " << what;
        };
        InstallResources({kDialogs, {}, {}});
    }
    // A click, key or tick queued but never played by a run fails the test, so each case must end
    // its run, usually with Esc.
    ~DialogTest() override { EXPECT_TRUE(backend.ScriptDone()) << "steps were left in the script"; }

    scripted::ScriptedBackend backend;
    // Members are built in declaration order, so the backend exists before the installation that
    // refers to it and outlives it on teardown.
    BackendInstallation installed{backend};
};

TEST_F(DialogTest, StartsFromTheTemplate) {
    const Dialog dialog(1);
    EXPECT_EQ(dialog.Text(0), "Caption");
    EXPECT_EQ(dialog.Text(kEdit), "start");
    EXPECT_EQ(dialog.Text(kList), "") << "a list's text is its selection, none at first";
    EXPECT_EQ(dialog.Control(kNoControlId), nullptr) << "unaddressed controls have no state";
}

TEST_F(DialogTest, ListKeepsTheGivenOrderAndTheUsersChoice) {
    Dialog dialog(1);
    for (const char* port : {"COM3", "COM1", "/dev/ttyS0"}) dialog.AddItem(kList, port);
    dialog.UserSelected(kList, 1);
    dialog.AddItem(kList, "COM2");
    EXPECT_EQ(dialog.Control(kList)->items,
              (std::vector<std::string>{"COM3", "COM1", "/dev/ttyS0", "COM2"}))
        << "entries stay in the order given, unsorted";
    EXPECT_EQ(dialog.Text(kList), "COM1") << "an entry added after it keeps the choice";

    dialog.Select(kList, 4);  // beyond the list: ignored
    // The out-of-range index leaves the user's earlier choice, COM1 at index 1, in place.
    EXPECT_EQ(dialog.Selection(kList), 1);
    dialog.SetText(kList, "COM3");  // a text does not select
    EXPECT_EQ(dialog.Text(kList), "COM1");
    dialog.Select(kList, -1);
    EXPECT_EQ(dialog.Text(kList), "");
}

TEST_F(DialogTest, ChangesReachOnlyTheControlsOfTheirKind) {
    Dialog dialog(1);
    dialog.UserEdited(kEdit, "image.bin");
    dialog.UserEdited(kList, "typed");  // not an edit box
    dialog.SetRange(kBar, 0, 10000);
    // SetRange stored upper 10000, and the model keeps 10240 unclamped.
    dialog.SetPos(kBar, 10240);  // kept beyond the range; the bar clamps it
    dialog.SetPos(kEdit, 5);     // not a progress bar
    EXPECT_EQ(dialog.Text(kEdit), "image.bin");
    EXPECT_EQ(dialog.Text(kList), "");
    EXPECT_EQ(dialog.Control(kBar)->upper, 10000);
    EXPECT_EQ(dialog.Control(kBar)->pos, 10240);
}

TEST_F(DialogTest, ButtonsRunTheirHandlersAndOkCancelEndByDefault) {
    struct Case {
        const char* name;
        std::vector<int> clicks;  // then Esc when the dialog is still open
        bool bindOk;
        int result;
        int okRuns, otherRuns;
    };
    const Case cases[] = {
        {"OK unbound ends with OK", {kIdOk}, false, kIdOk, 0, 0},
        {"OK bound runs its handler only", {kIdOk}, true, kIdCancel, 1, 0},
        {"Cancel unbound ends with Cancel", {kIdCancel}, false, kIdCancel, 0, 0},
        {"another button runs its own handler", {kOther, kOther}, false, kIdCancel, 0, 2},
    };
    // Each case takes a fresh dialog; the steps queued on the backend are played only once
    // RunModal starts the window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog dialog(1);
        int okRuns = 0, otherRuns = 0;
        if (c.bindOk) dialog.On(kIdOk, [&] { ++okRuns; });
        dialog.On(kOther, [&] { ++otherRuns; });
        for (int id : c.clicks) backend.Click(id);
        // A bound OK or kOther runs its handler and leaves the window open, so Esc ends it with
        // kIdCancel; for {kOther, kOther} the handler runs twice before that Esc.
        if (c.result == kIdCancel && c.clicks.back() != kIdCancel) backend.PressEscape();
        EXPECT_EQ(dialog.RunModal(), c.result);
        EXPECT_EQ(okRuns, c.okRuns);
        EXPECT_EQ(otherRuns, c.otherRuns);
    }
}

TEST_F(DialogTest, MenuEntryOnlyWhereTheTemplateHasASystemMenu) {
    for (const int id : {1, 2}) {
        SCOPED_TRACE(id == 2 ? "with a system menu" : "without");
        Dialog dialog(id);
        int chosen = 0;
        dialog.OnMenu(kAbout, "About", [&] { ++chosen; });
        // On the menu template the entry comes with a separator before it, two items; without
        // kStyleSysMenu the call adds nothing.
        ASSERT_EQ(dialog.Menu().size(), id == 2 ? 2u : 0u);
        if (id == 2) {
            EXPECT_EQ(dialog.Menu()[0].command, 0u) << "a separator comes first";
            backend.ChooseSystemMenu(kAbout);
        }
        // Esc ends the run in both cases, so RunModal returns and the chosen count can be checked.
        backend.PressEscape();
        dialog.RunModal();
        EXPECT_EQ(chosen, id == 2 ? 1 : 0);
    }
}

TEST_F(DialogTest, TimerRunsOnlyWhileTheWindowIsOpen) {
    Dialog dialog(1);
    int ticks = 0;
    dialog.StartTimer(50, [&] { ++ticks; });  // before the run: no window, no timer
    dialog.On(kOther, [&] { dialog.StartTimer(50, [&] { ++ticks; }); });
    // Traced: the first tick finds no timer and adds nothing; the click starts one; Tick(2) then
    // adds 2, giving ticks == 2.
    backend.Tick().Click(kOther).Tick(2).PressEscape();
    dialog.RunModal();
    EXPECT_EQ(ticks, 2);
}

TEST_F(DialogTest, MissingTemplateRunsNothing) {
    Dialog dialog(999);
    dialog.SetText(kEdit, "x");
    // With no template numbered 999 the run returns -1 at once, and the text set before it is not
    // kept.
    EXPECT_EQ(dialog.RunModal(), -1);
    EXPECT_EQ(dialog.Text(kEdit), "");
    EXPECT_TRUE(backend.DialogsOpened().empty());
}

}  // namespace
