// Where the GTK backend puts a dialog's labels: on the baseline of the
// control beside them, on one left edge when they start rows, and on the
// line of the label that a text follows.

#include "gui/gtk/label_places.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using velstro::gui::ControlKind;
using velstro::gui::ControlTemplate;
using velstro::gui::gtk::ControlBox;
using velstro::gui::gtk::LabelPlaces;
using velstro::gui::gtk::Point;

constexpr int kLine = 17;    // a label's line, in pixels
constexpr int kButton = 34;  // a button, edit or closed list, as the theme makes it
constexpr std::uint32_t kLeft = 0x50020000, kCentre = 0x50020001;

// Rows of the main dialog's kind: a title, a label followed by a name, a
// button with an edit, a label beside a list, and the buttons on the right.
constexpr ControlTemplate kMain[] = {
    {1, ControlKind::kPushButton, "Start", 235, 7, 54, 16, 0},
    {2, ControlKind::kPushButton, "Cancel", 235, 29, 54, 16, 0},
    {-1, ControlKind::kStatic, "Title", 20, 15, 139, 8, kCentre},
    {3, ControlKind::kPushButton, "Choose", 37, 68, 71, 14, 0},
    {4, ControlKind::kEdit, "", 138, 68, 87, 14, 0},
    {-1, ControlKind::kStatic, "Port", 58, 113, 15, 8, kLeft},
    {5, ControlKind::kComboBox, "", 83, 110, 48, 83, 0},
    {-1, ControlKind::kStatic, "Transfer", 43, 45, 58, 8, kLeft},
    {-1, ControlKind::kStatic, "name.bin", 142, 44, 40, 8, kLeft},
};
// A label with a button far to its right, and one under it with nothing.
constexpr ControlTemplate kAbout[] = {
    {-1, ControlKind::kStatic, "Version", 40, 10, 119, 8, kLeft},
    {-1, ControlKind::kStatic, "Notice", 40, 25, 119, 8, kLeft},
    {1, ControlKind::kPushButton, "OK", 178, 7, 50, 16, 0},
};

// Two pixels a dialog unit each way.
std::vector<ControlBox> Boxes(std::span<const ControlTemplate> controls) {
    std::vector<ControlBox> boxes;
    for (const ControlTemplate& c : controls) {
        boxes.push_back({&c, c.x * 2, c.y * 2, c.kind == ControlKind::kStatic ? kLine : kButton});
    }
    return boxes;
}

Point PlaceOf(std::span<const ControlTemplate> controls, std::string_view text) {
    const std::vector<ControlBox> boxes = Boxes(controls);
    const std::vector<Point> places = LabelPlaces(boxes);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].source->text == text) return places[i];
    }
    ADD_FAILURE() << "no control \"" << text << "\"";
    return {};
}

struct Case {
    std::string what;
    std::span<const ControlTemplate> dialog;
    std::string_view label;
    Point expected;
};

TEST(LabelPlaces, LabelsStandOnTheirNeighboursBaselineAndStartRowsOnOneEdge) {
    const std::vector<Case> cases{
        {"a label beside a list stands on the list's baseline, at the left edge of the rows",
         kMain,
         "Port",
         {43 * 2, 110 * 2 + (kButton - kLine) / 2}},
        {"the leftmost label that starts a row keeps its place", kMain, "Transfer", {86, 90}},
        {"a name after a label stands on the label's line", kMain, "name.bin", {142 * 2, 45 * 2}},
        {"a centred title keeps its place", kMain, "Title", {20 * 2, 15 * 2}},
        {"a button keeps its place", kMain, "Cancel", {235 * 2, 29 * 2}},
        {"a label far from the button in its row keeps its line", kAbout, "Version", {80, 20}},
        {"a label alone in its row keeps its place", kAbout, "Notice", {80, 50}},
    };
    for (const Case& c : cases) {
        const Point got = PlaceOf(c.dialog, c.label);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
    }
}

}  // namespace
