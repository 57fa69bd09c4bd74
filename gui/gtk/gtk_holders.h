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
// rest of the widgets.
struct WidgetDestroy {
    void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};
using TopLevelRef = std::unique_ptr<GtkWidget, WidgetDestroy>;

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
