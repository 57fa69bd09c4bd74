#include "gui/gtk/dialog_units.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <memory>

#include "gui/gtk/gtk_holders.h"

namespace velstro::gui::gtk {

std::string StandInFamily(const std::string& templateFace) {
    // "MS UI Gothic" is a proportional Japanese sans serif; IPA P Gothic is
    // its nearest free match and shows the Japanese texts.
    if (templateFace == "MS UI Gothic" || templateFace == "MS Shell Dlg") return "IPAPGothic";
    return templateFace;
}

int PointsToPixels(int points, double dpi) {
    if (dpi <= 0) dpi = 96.0;
    return static_cast<int>(std::lround(points * dpi / 72.0));
}

BaseUnits MeasureBaseUnits(const std::string& family, int pixelSize) {
    PangoFontMap* fontMap = pango_cairo_font_map_get_default();  // not ours to free
    GObjectRef<PangoContext> context(pango_font_map_create_context(fontMap));
    GObjectRef<PangoLayout> layout(pango_layout_new(context.get()));

    const std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> font(
        pango_font_description_new(), &pango_font_description_free);
    pango_font_description_set_family(font.get(), family.c_str());
    pango_font_description_set_absolute_size(font.get(), pixelSize * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());

    pango_layout_set_text(layout.get(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    return {(width / 26 + 1) / 2, height};
}

}  // namespace velstro::gui::gtk
