#pragma once

#include <string>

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

// The family that stands in for a template's font on this system.
std::string StandInFamily(const std::string& templateFace);

// Font size in pixels of a point size at the screen's resolution.
int PointsToPixels(int points, double dpi);

// Measures the font as a dialog manager does: the width of the 52 Latin
// letters, averaged and rounded, and the height of a line.
BaseUnits MeasureBaseUnits(const std::string& family, int pixelSize);

}  // namespace velstro::gui::gtk
