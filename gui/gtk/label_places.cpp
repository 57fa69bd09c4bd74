#include "gui/gtk/label_places.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace velstro::gui::gtk {

namespace {

constexpr int kBesideDu = 12;      // three average characters
constexpr int kClosedListDu = 14;  // a list's row is its closed box

// A control's row in dialog units; in pixels a theme's taller button can
// reach into the next row.
std::pair<int, int> RowOf(const ControlTemplate& c) {
    return {c.y, c.y + (c.kind == ControlKind::kComboBox ? kClosedListDu : c.cy)};
}

// A label is in another control's row when its middle is, and follows it
// when it starts where the other ends or later.
bool InRowOf(const ControlTemplate& label, const ControlTemplate& other) {
    const auto [top, bottom] = RowOf(other);
    const int middle = label.y + label.cy / 2;
    return top <= middle && middle < bottom;
}
bool RightOf(const ControlTemplate& label, const ControlTemplate& other) {
    return other.x >= label.x + label.cx;
}

bool ShowsText(ControlKind kind) {
    return kind == ControlKind::kPushButton || kind == ControlKind::kEdit ||
           kind == ControlKind::kComboBox;
}

}  // namespace

std::vector<Point> LabelPlaces(std::span<const ControlBox> controls) {
    std::vector<Point> places;
    std::vector<bool> startsRow(controls.size(), false);
    int rowStart = INT_MAX;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ControlBox& label = controls[i];
        places.push_back({label.x, label.y});
        const ControlTemplate& l = *label.source;
        if (l.kind != ControlKind::kStatic) continue;
        const ControlBox* beside = nullptr;
        bool followed = false;
        for (const ControlBox& other : controls) {
            const ControlTemplate& o = *other.source;
            if (&other == &label || o.kind == ControlKind::kIcon || !InRowOf(l, o) ||
                !RightOf(l, o)) {
                continue;
            }
            followed = true;
            if (ShowsText(o.kind) && o.x - (l.x + l.cx) <= kBesideDu &&
                (beside == nullptr || o.x < beside->source->x)) {
                beside = &other;
            }
        }
        if (beside != nullptr) places[i].y = beside->y + (beside->height - label.height) / 2;
        // Centred titles and the like keep their place.
        startsRow[i] = followed && (l.style & kStaticTypeMask) == 0;
        if (startsRow[i]) rowStart = std::min(rowStart, label.x);
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (startsRow[i]) places[i].x = rowStart;
    }
    for (std::size_t f = 0; f < controls.size(); ++f) {
        const ControlTemplate& follower = *controls[f].source;
        if (follower.kind != ControlKind::kStatic || startsRow[f]) continue;
        for (std::size_t h = 0; h < controls.size(); ++h) {
            const ControlTemplate& head = *controls[h].source;
            if (startsRow[h] && RightOf(head, follower) && InRowOf(follower, head)) {
                places[f].y = places[h].y;
            }
        }
    }
    return places;
}

}  // namespace velstro::gui::gtk
