#pragma once

#include <glib-object.h>
#include <gtk/gtk.h>

#include <memory>

// Owners for the toolkit's handles, so that every path releases them.

namespace velstro::gui::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// A reference we hold on a GObject (pixbufs, loaders, CSS providers).
template <class T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

struct MainLoopUnref {
    void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
using MainLoopRef = std::unique_ptr<GMainLoop, MainLoopUnref>;

struct ListFree {
    void operator()(GList* list) const { g_list_free(list); }
};
using ListRef = std::unique_ptr<GList, ListFree>;

struct CharsFree {
    void operator()(gchar* text) const { g_free(text); }
};
using CharsRef = std::unique_ptr<gchar, CharsFree>;

// A top-level window or dialog that we created; its container owns the
// rest of the widgets. The toolkit may destroy such a window before we do
// (a GtkDialog destroys itself on Esc and on its close box), so we keep a
// reference of our own: the object stays valid until we let go, destroying
// an already destroyed window is harmless, and the reference then goes.
struct TopLevelRelease {
    void operator()(GtkWidget* widget) const {
        gtk_widget_destroy(widget);
        g_object_unref(widget);
    }
};
class TopLevelRef : public std::unique_ptr<GtkWidget, TopLevelRelease> {
  public:
    TopLevelRef() = default;
    // Takes a new top-level window as gtk_window_new and the dialog
    // constructors return it.
    explicit TopLevelRef(GtkWidget* widget)
        : std::unique_ptr<GtkWidget, TopLevelRelease>(
              widget != nullptr ? static_cast<GtkWidget*>(g_object_ref_sink(widget)) : nullptr) {}
};

// An event source of the default main context, removed when the owner goes.
class SourceId {
  public:
    SourceId() = default;
    explicit SourceId(guint id) : id_(id) {}
    ~SourceId() { Reset(); }
    SourceId(SourceId&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    SourceId& operator=(SourceId&& other) noexcept {
        if (this != &other) {
            Reset();
            id_ = other.id_;
            other.id_ = 0;
        }
        return *this;
    }
    void Reset() {
        if (id_ != 0) g_source_remove(id_);
        id_ = 0;
    }

  private:
    guint id_ = 0;
};

}  // namespace velstro::gui::gtk
