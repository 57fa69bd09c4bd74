#pragma once

#include <span>
#include <vector>

#include "gui/core/resources.h"

namespace velstro::gui::gtk {

// A control as laid out: its template, and its place and height in pixels.
// height is what the control takes (a theme may make it taller than
// asked); for a label, the height of its one line of text.
struct ControlBox {
    const ControlTemplate* source;
    int x, y, height;
};

struct Point {
    int x, y;
};

// Where each control's top-left corner goes, in the order given; only
// labels (static texts) move. The templates place a label by the top of its
// box, which matches its neighbours' texts only in the font they were drawn
// for. Here:
// - a label just left of a button, edit or list (within three average
//   characters) stands on that control's baseline: the label draws its line
//   at its top, the control in its middle;
// - the labels that start a row share the left edge of the leftmost of them;
// - a text that follows such a label in its row stands on the label's line.
// Rows are read from the template, in dialog units.
std::vector<Point> LabelPlaces(std::span<const ControlBox> controls);

}  // namespace velstro::gui::gtk
