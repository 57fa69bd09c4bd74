#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <map>
#include <vector>

#include "gui/core/resources.h"
#include "gui/gtk/gtk_holders.h"

namespace velstro::gui::gtk {

// The pictures of the program's icons, decoded once.
class IconCache {
  public:
    // All pictures of the icon, smallest first; empty when none decodes.
    const std::vector<GObjectRef<GdkPixbuf>>& Pictures(const IconResource& icon);
    // The picture closest to size pixels, or nullptr.
    GdkPixbuf* Picture(const IconResource& icon, int size);

  private:
    std::map<const IconResource*, std::vector<GObjectRef<GdkPixbuf>>> decoded_;
};

}  // namespace velstro::gui::gtk
