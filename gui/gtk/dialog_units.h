#pragma once

#include <gtk/gtk.h>

namespace velstro::gui::gtk {

// The base units of a dialog font: its average character width and its
// character height in pixels. A dialog unit is a quarter of the one
// horizontally and an eighth of the other vertically.
struct BaseUnits {
    int charWidth;
    int charHeight;

    int X(int du) const { return Scale(du, charWidth, 4); }
    int Y(int du) const { return Scale(du, charHeight, 8); }

  private:
    // du * base / divisor, rounded to the nearest pixel.
    static int Scale(int du, int base, int divisor) {
        return (du * base * 2 + divisor) / (divisor * 2);
    }
};

// Measures the font that widget's texts are drawn in (the desktop's, as
// the theme gives it) as a dialog manager measures a dialog's font: the
// width of the 52 Latin letters, averaged and rounded, and the height of a
// line. Every dialog is laid out in these units, so that it grows and
// shrinks with the user's font setting and shows one typeface throughout.
BaseUnits MeasureBaseUnits(GtkWidget* widget);

}  // namespace velstro::gui::gtk
