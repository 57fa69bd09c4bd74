// The framework's model of a dialog: what the program and the user change,
// and what of it a backend is asked to show.

#include "gui/core/dialog_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace velstro::gui;

constexpr int kList = 10, kEdit = 11, kBar = 12;
constexpr ControlTemplate kControls[] = {
    {kList, ControlKind::kComboBox, "ignored", 0, 0, 10, 10, kComboSort},
    {kEdit, ControlKind::kEdit, "start", 0, 0, 10, 10, 0},
    {kBar, ControlKind::kProgressBar, "", 0, 0, 10, 10, 0},
    {kNoControlId, ControlKind::kStatic, "label", 0, 0, 10, 10, 0},
};
constexpr DialogTemplate kDialog{1, "Caption", 0, 0, 100, 100, "Sans", 9, 0, 0, kControls};

struct NoEvents : DialogEvents {
    void OnWindowMessage(WindowMessage&) override {}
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
    void AppendSystemMenu(unsigned, const std::string&) override {}
    void SetIcon(const IconResource*, bool) override {}
    bool IsIconic() const override { return false; }
    Size ClientSize() const override { return {}; }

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

TEST_F(DialogModelTest, SortedListKeepsTheSelectedEntryAsEntriesComeIn) {
    EXPECT_EQ(model.AddString(kList, "COM3"), 0);
    EXPECT_EQ(model.AddString(kList, "COM1"), 0);
    model.UserSelected(kList, 1);
    ASSERT_EQ(model.GetText(kList), "COM3");

    EXPECT_EQ(model.AddString(kList, "com2"), 1) << "sorted without regard to case";
    EXPECT_EQ(model.InsertString(kList, -1, "/dev/ttyS0"), 3) << "an insert is not sorted";
    EXPECT_EQ(model.InsertString(kList, 5, "beyond"), -1);
    EXPECT_EQ(model.Control(kList)->items,
              (std::vector<std::string>{"COM1", "com2", "COM3", "/dev/ttyS0"}));
    EXPECT_EQ(model.GetText(kList), "COM3") << "the user's choice moves with its entry";
    // The backend sees the list with the selection already moved.
    EXPECT_EQ(peer.shown[2], "10:1 sel 2");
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

}  // namespace
