#include "gui/core/native_backend.h"

#include <gtk/gtk.h>

#include "gui/gtk/gtk_backend.h"

namespace velstro::gui {

std::unique_ptr<Backend> CreateNativeBackend(int& argc, char**& argv) {
    // Toolkit settings that a file dialog would otherwise write (last folder,
    // window size) stay in memory: the program keeps nothing between runs.
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    if (!gtk_init_check(&argc, &argv)) return nullptr;
    return std::make_unique<gtk::GtkBackend>();
}

}  // namespace velstro::gui
