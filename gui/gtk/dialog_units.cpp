#include "gui/gtk/dialog_units.h"

#include "gui/gtk/gtk_holders.h"

namespace velstro::gui::gtk {

BaseUnits MeasureBaseUnits(GtkWidget* widget) {
    // The widget's own layout carries its font and the screen's resolution.
    GObjectRef<PangoLayout> layout(gtk_widget_create_pango_layout(
        widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    return {(width / 26 + 1) / 2, height};
}

}  // namespace velstro::gui::gtk
