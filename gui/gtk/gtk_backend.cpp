#include "gui/gtk/gtk_backend.h"

#include <utility>

#include "gui/core/gui_services.h"
#include "gui/core/runtime.h"
#include "gui/core/win_types.h"
#include "gui/gtk/gtk_dialog_window.h"

namespace velstro::gui::gtk {

namespace {

// Controls keep the template's sizes: the theme's padding and minimum
// sizes would make them grow over their neighbours.
constexpr const char* kCompactStyle = R"css(
.velstro-dialog button { padding: 0 4px; min-height: 0; min-width: 0; }
.velstro-dialog entry { padding: 0 3px; min-height: 0; }
.velstro-dialog combobox button { padding: 0 2px 0 4px; min-height: 0; }
.velstro-dialog combobox arrow { min-width: 12px; min-height: 12px; }
.velstro-dialog progressbar trough { border-radius: 0; }
)css";

// The file dialog's answer for a chosen file; see RunFileDialog.
constexpr gint kChooseResponse = 1;

double ScreenDpi() {
    GdkScreen* screen = gdk_screen_get_default();
    return screen != nullptr ? gdk_screen_get_resolution(screen) : 96.0;
}

}  // namespace

GtkBackend::GtkBackend() {
    GObjectRef<GtkCssProvider> compact(gtk_css_provider_new());
    gtk_css_provider_load_from_data(compact.get(), kCompactStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(compact.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    styles_.push_back(std::move(compact));
}

GtkBackend::~GtkBackend() {
    for (GtkWidget* box : workerBoxes_) gtk_widget_destroy(box);
    while (g_source_remove_by_user_data(this)) {
    }
}

std::unique_ptr<DialogPeer> GtkBackend::CreateDialogWindow(const DialogTemplate& dialog,
                                                           DialogEvents& events) {
    return std::make_unique<GtkDialogWindow>(*this, dialog, events);
}

BaseUnits GtkBackend::UnitsFor(const DialogTemplate& dialog) {
    auto known = units_.find(dialog.id);
    if (known != units_.end()) return known->second;
    const std::string family = StandInFamily(std::string(dialog.fontFace));
    const int pixelSize = PointsToPixels(dialog.pointSize, ScreenDpi());
    InstallStyle(dialog, family, pixelSize);
    const BaseUnits units = MeasureBaseUnits(family, pixelSize);
    units_.emplace(dialog.id, units);
    return units;
}

void GtkBackend::InstallStyle(const DialogTemplate& dialog, const std::string& family,
                              int pixelSize) {
    if (!styled_.insert(dialog.id).second) return;
    const std::string name = ".velstro-dialog-" + std::to_string(dialog.id);
    const std::string css = name + ", " + name + " * { font-family: \"" + family +
                            "\"; font-size: " + std::to_string(pixelSize) + "px; }";
    GObjectRef<GtkCssProvider> provider(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    styles_.push_back(std::move(provider));
}

GtkWindow* GtkBackend::TopWindow() const {
    return levels_.empty() ? nullptr : levels_.back().window;
}

void GtkBackend::RunModalLoop(GtkWindow* window, GMainLoop* loop) {
    if (ProgramEnding()) return;
    levels_.push_back({window, loop});
    g_main_loop_run(loop);
    levels_.pop_back();
}

void GtkBackend::EndAllModalLoops() {
    for (const Level& level : levels_) g_main_loop_quit(level.loop);
}

GtkWidget* GtkBackend::NewMessageBox(const MessageBoxRequest& request, GtkWindow* parent,
                                     bool destroyWithParent) const {
    const GtkMessageType icon = (request.type & kBoxIconMask) == kBoxIconInformation
                                    ? GTK_MESSAGE_INFO
                                    : GTK_MESSAGE_WARNING;
    GtkWidget* box = gtk_message_dialog_new(
        parent, destroyWithParent ? GTK_DIALOG_DESTROY_WITH_PARENT : GtkDialogFlags{}, icon,
        GTK_BUTTONS_OK, "%s", request.text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), request.caption.c_str());
    // GTK 3 message boxes show no picture of their own; the box's kind does.
    GtkWidget* picture = gtk_image_new_from_icon_name(
        icon == GTK_MESSAGE_INFO ? "dialog-information" : "dialog-warning", GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(picture, GTK_ALIGN_START);
    GtkWidget* row =
        gtk_widget_get_parent(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box)));
    if (GTK_IS_BOX(row)) {
        gtk_box_pack_start(GTK_BOX(row), picture, FALSE, FALSE, 0);
        gtk_box_reorder_child(GTK_BOX(row), picture, 0);
    } else {
        gtk_widget_destroy(picture);
    }
    gtk_window_set_position(GTK_WINDOW(box),
                            parent != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    return box;
}

int GtkBackend::RunMessageBox(const MessageBoxRequest& request) {
    TopLevelRef box(NewMessageBox(request, TopWindow(), true));
    gtk_window_set_modal(GTK_WINDOW(box.get()), TRUE);
    MainLoopRef loop(g_main_loop_new(nullptr, FALSE));
    // OK and the close box both end the box with IDOK.
    g_signal_connect_swapped(box.get(), "response", G_CALLBACK(g_main_loop_quit), loop.get());
    gtk_widget_show_all(box.get());
    RunModalLoop(GTK_WINDOW(box.get()), loop.get());
    return ProgramEnding() ? IDABORT : IDOK;
}

void GtkBackend::ShowMessageBox(const MessageBoxRequest& request, std::function<void(int)> done) {
    // Not destroyed with the dialog under it: the worker waits for an answer
    // even when the user has left that dialog meanwhile.
    GtkWidget* box = NewMessageBox(request, TopWindow(), false);
    // A group of its own keeps the box out of the modal dialog's grab, so
    // both the box and the dialog under it take the user's input.
    GObjectRef<GtkWindowGroup> group(gtk_window_group_new());
    gtk_window_group_add_window(group.get(), GTK_WINDOW(box));
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    workerBoxes_.insert(box);

    struct Pending {
        GtkBackend* backend;
        std::function<void(int)> done;
    };
    auto pending = std::make_unique<Pending>(Pending{this, std::move(done)});
    g_signal_connect_data(
        box, "response", G_CALLBACK(+[](GtkWidget* widget, gint, gpointer data) {
            auto* answer = static_cast<Pending*>(data);
            answer->backend->workerBoxes_.erase(widget);
            auto answerCaller = std::move(answer->done);
            gtk_widget_destroy(widget);  // frees answer
            answerCaller(IDOK);
        }),
        pending.release(),
        +[](gpointer data, GClosure*) { std::unique_ptr<Pending>(static_cast<Pending*>(data)); },
        GConnectFlags{});
    gtk_widget_show_all(box);
}

std::optional<std::string> GtkBackend::RunFileDialog(const FileDialogRequest& request) {
    const GtkFileChooserAction action =
        request.open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE;
    // The choice comes back under a response of our own, not an "accept"
    // one: on an accept response the chooser adds the file to the user's
    // recently-used list, and the program writes nothing to disk. (Turning
    // the list off instead makes GTK empty the user's list on disk.)
    TopLevelRef chooser(gtk_file_chooser_dialog_new(
        request.open ? "Open" : "Save As", TopWindow(), action, "_Cancel", GTK_RESPONSE_CANCEL,
        request.open ? "_Open" : "_Save", kChooseResponse, nullptr));
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser.get());
    gtk_dialog_set_default_response(GTK_DIALOG(chooser.get()), kChooseResponse);
    gtk_file_chooser_set_local_only(files, TRUE);
    gtk_window_set_modal(GTK_WINDOW(chooser.get()), TRUE);
    for (const FileFilter& entry : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();  // the chooser takes it over
        gtk_file_filter_set_name(filter, entry.name.c_str());
        for (const std::string& pattern : entry.patterns) {
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
        gtk_file_chooser_add_filter(files, filter);
    }
    if (!request.fileName.empty()) {
        gtk_file_chooser_set_current_name(files, request.fileName.c_str());
    }

    gint response = GTK_RESPONSE_NONE;
    MainLoopRef loop(g_main_loop_new(nullptr, FALSE));
    struct Wait {
        GMainLoop* loop;
        gint* response;
    } wait{loop.get(), &response};
    g_signal_connect(chooser.get(), "response", G_CALLBACK(+[](GtkDialog*, gint id, gpointer data) {
                         auto* w = static_cast<Wait*>(data);
                         *w->response = id;
                         g_main_loop_quit(w->loop);
                     }),
                     &wait);
    gtk_widget_show_all(chooser.get());
    for (;;) {
        response = GTK_RESPONSE_NONE;
        RunModalLoop(GTK_WINDOW(chooser.get()), loop.get());
        if (response != kChooseResponse || ProgramEnding()) return std::nullopt;
        CharsRef name(gtk_file_chooser_get_filename(files));
        if (!name) continue;  // nothing chosen yet
        if (g_file_test(name.get(), G_FILE_TEST_IS_DIR)) {
            // A folder is opened, not chosen, as the chooser's own accept does.
            gtk_file_chooser_set_current_folder(files, name.get());
            continue;
        }
        return std::string(name.get());
    }
}

bool GtkBackend::StartWorker(unsigned int (*proc)(void*), void* param, int priority) {
    return StartPlatformWorker(proc, param, priority);
}

int GtkBackend::SystemMetric(int index) const {
    // The large icon is the 32-pixel picture, as GTK's dialog icons use.
    return index == SM_CXICON || index == SM_CYICON ? 32 : 0;
}

void GtkBackend::WakeUiThread() {
    // g_idle_add may be called from any thread and wakes the main context.
    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkBackend::RunPostedThunk, this, nullptr);
}

gboolean GtkBackend::RunPostedThunk(gpointer self) {
    static_cast<GtkBackend*>(self)->Dispatcher().RunPosted();
    return G_SOURCE_REMOVE;
}

}  // namespace velstro::gui::gtk
