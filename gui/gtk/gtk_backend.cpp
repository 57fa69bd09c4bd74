#include "gui/gtk/gtk_backend.h"

#include <glib-unix.h>

#include <algorithm>
#include <utility>

#include "gui/core/file_dialog.h"
#include "gui/core/runtime.h"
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

// What the window manager offers on a message box (a dialog without
// minimise and maximise boxes), and on the file dialog, which may also be
// resized.
constexpr WindowFunctions kMessageBoxDialog{false, false, false};
constexpr WindowFunctions kResizableDialog{false, false, true};

// One filter entry of the file dialog. GTK's own patterns are matched
// case-sensitively against the UTF-8 display name, which misses "x.Bin" and
// every name that is not UTF-8; ours match the name's bytes in any case.
GtkFileFilter* NewFileFilter(const FileFilter& entry) {
    GtkFileFilter* filter = gtk_file_filter_new();  // the chooser takes it over
    gtk_file_filter_set_name(filter, entry.name.c_str());
    using Patterns = std::vector<std::string>;
    auto patterns = std::make_unique<Patterns>(entry.patterns);  // goes with the filter
    gtk_file_filter_add_custom(
        filter,
        static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME),
        +[](const GtkFileFilterInfo* info, gpointer data) -> gboolean {
            std::string name;
            if (info->filename != nullptr) {
                CharsRef base(g_path_get_basename(info->filename));
                name = base.get();
            } else if (info->display_name != nullptr) {
                name = info->display_name;
            }
            for (const std::string& pattern : *static_cast<Patterns*>(data)) {
                if (MatchesFilterPattern(pattern, name)) return TRUE;
            }
            return FALSE;
        },
        patterns.release(),
        +[](gpointer data) { std::unique_ptr<Patterns>(static_cast<Patterns*>(data)); });
    return filter;
}

}  // namespace

void OfferWindowFunctions(GtkWidget* window, WindowFunctions offered) {
    int functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
    int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU;
    if (offered.minimize) {
        functions |= GDK_FUNC_MINIMIZE;
        decorations |= GDK_DECOR_MINIMIZE;
    }
    if (offered.maximize) {
        functions |= GDK_FUNC_MAXIMIZE;
        decorations |= GDK_DECOR_MAXIMIZE;
    }
    if (offered.resize) {
        functions |= GDK_FUNC_RESIZE;
        decorations |= GDK_DECOR_RESIZEH;
    }
    // The window manager reads them from the system's window, which exists
    // only once the widget is realised.
    g_object_set_data(G_OBJECT(window), "velstro-functions", GINT_TO_POINTER(functions));
    g_object_set_data(G_OBJECT(window), "velstro-decorations", GINT_TO_POINTER(decorations));
    auto apply = +[](GtkWidget* widget, gpointer) {
        GdkWindow* surface = gtk_widget_get_window(widget);
        if (surface == nullptr) return;
        gdk_window_set_functions(surface,
                                 static_cast<GdkWMFunction>(GPOINTER_TO_INT(
                                     g_object_get_data(G_OBJECT(widget), "velstro-functions"))));
        gdk_window_set_decorations(
            surface, static_cast<GdkWMDecoration>(GPOINTER_TO_INT(
                         g_object_get_data(G_OBJECT(widget), "velstro-decorations"))));
    };
    g_signal_connect(window, "realize", G_CALLBACK(apply), nullptr);
    if (gtk_widget_get_realized(window)) apply(window, nullptr);
}

void FitOnScreen(GtkWindow* window) {
    // GTK sizes the file dialog to what its contents would like, and a long
    // folder name beside its list asks for more than any screen has. The
    // largest size allowed is the screen's work area, less the window
    // manager's frame.
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
    if (monitor == nullptr && display != nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return;
    GdkRectangle area{0, 0, 0, 0};
    gdk_monitor_get_workarea(monitor, &area);
    constexpr int kFrame = 32;  // room for the title bar and borders
    GdkGeometry largest{};
    largest.max_width = std::max(area.width - kFrame, 320);
    largest.max_height = std::max(area.height - kFrame, 240);
    gtk_window_set_geometry_hints(window, nullptr, &largest, GDK_HINT_MAX_SIZE);
    LetScrolledWindowsNarrow(GTK_WIDGET(window));
    ShortenLongLabels(GTK_WIDGET(window));
}

void ShortenLongLabels(GtkWidget* widget) {
    // The folder buttons above the list and the sidebar's entry for the
    // working folder show a folder's whole name, and a window is never
    // narrower than its widest label: names longer than a line of the list
    // lose their middle instead. Both rows are rebuilt as the user moves, so
    // whatever a container takes in later is shortened too.
    constexpr int kLongestLabelChars = 48;
    if (GTK_IS_LABEL(widget)) {
        GtkLabel* label = GTK_LABEL(widget);
        if (gtk_label_get_ellipsize(label) != PANGO_ELLIPSIZE_NONE ||
            gtk_label_get_line_wrap(label) ||
            g_utf8_strlen(gtk_label_get_text(label), -1) <= kLongestLabelChars) {
            return;
        }
        gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_MIDDLE);
        gtk_label_set_width_chars(label, kLongestLabelChars / 2);
        gtk_label_set_max_width_chars(label, kLongestLabelChars);
        // A width asked for by the label's owner would hold it at full length.
        int width = -1, height = -1;
        gtk_widget_get_size_request(widget, &width, &height);
        if (width > 0) gtk_widget_set_size_request(widget, -1, height);
        return;
    }
    if (!GTK_IS_CONTAINER(widget)) return;
    if (g_object_get_data(G_OBJECT(widget), "velstro-shortens") == nullptr) {
        g_object_set_data(G_OBJECT(widget), "velstro-shortens", GINT_TO_POINTER(1));
        g_signal_connect(widget, "add", G_CALLBACK(+[](GtkContainer*, GtkWidget* child, gpointer) {
                             // Once its owner has filled it in.
                             g_idle_add_full(
                                 G_PRIORITY_HIGH_IDLE,
                                 +[](gpointer data) -> gboolean {
                                     ShortenLongLabels(GTK_WIDGET(data));
                                     return G_SOURCE_REMOVE;
                                 },
                                 g_object_ref(child), g_object_unref);
                         }),
                         nullptr);
    }
    gtk_container_forall(
        GTK_CONTAINER(widget), +[](GtkWidget* child, gpointer) { ShortenLongLabels(child); },
        nullptr);
}

void LetScrolledWindowsNarrow(GtkWidget* widget) {
    // A list that never scrolls sideways is as wide as its widest row (the
    // sidebar's entry for the working folder shows its whole name); let
    // such lists scroll instead.
    if (GTK_IS_SCROLLED_WINDOW(widget)) {
        GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(widget);
        GtkPolicyType horizontal = GTK_POLICY_AUTOMATIC, vertical = GTK_POLICY_AUTOMATIC;
        gtk_scrolled_window_get_policy(scrolled, &horizontal, &vertical);
        if (horizontal == GTK_POLICY_NEVER)
            gtk_scrolled_window_set_policy(scrolled, GTK_POLICY_EXTERNAL, vertical);
        gtk_scrolled_window_set_propagate_natural_width(scrolled, FALSE);
    }
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            +[](GtkWidget* child, gpointer) { LetScrolledWindowsNarrow(child); }, nullptr);
    }
}

GtkBackend::GtkBackend() {
    GObjectRef<GtkCssProvider> compact(gtk_css_provider_new());
    gtk_css_provider_load_from_data(compact.get(), kCompactStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(compact.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    styles_.push_back(std::move(compact));
}

GtkBackend::~GtkBackend() {
    watches_.clear();
    workerBoxes_.clear();
    while (g_source_remove_by_user_data(this)) {
    }
}

std::unique_ptr<DialogWindow> GtkBackend::CreateDialogWindow(Dialog& dialog) {
    return std::make_unique<GtkDialogWindow>(*this, dialog);
}

GtkWindow* GtkBackend::TopWindow() const {
    return levels_.empty() ? nullptr : levels_.back().window;
}

void GtkBackend::RunModalLoop(GtkWindow* window, GMainLoop* loop) {
    if (ProgramEnding()) return;
    levels_.push_back({window, loop});
    g_main_loop_run(loop);
    levels_.pop_back();
    // A job's box may outlive the dialog it was shown over; it then belongs
    // to the window under that dialog, so that it stays above velstro's
    // windows without being kept above everyone else's.
    for (const auto& [box, held] : workerBoxes_) {
        if (gtk_window_get_transient_for(GTK_WINDOW(box)) == window) {
            gtk_window_set_transient_for(GTK_WINDOW(box), TopWindow());
        }
    }
}

void GtkBackend::EndAllModalLoops() {
    for (const Level& level : levels_) g_main_loop_quit(level.loop);
}

GtkWidget* GtkBackend::NewMessageBox(const MessageBoxRequest& request, GtkWindow* parent,
                                     bool destroyWithParent) const {
    const GtkMessageType icon =
        request.icon == BoxIcon::kInformation ? GTK_MESSAGE_INFO : GTK_MESSAGE_WARNING;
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
    OfferWindowFunctions(box, kMessageBoxDialog);
    return box;
}

void GtkBackend::RunMessageBox(const MessageBoxRequest& request) {
    TopLevelRef box(NewMessageBox(request, TopWindow(), true));
    gtk_window_set_modal(GTK_WINDOW(box.get()), TRUE);
    MainLoopRef loop(g_main_loop_new(nullptr, FALSE));
    // OK, Enter, Esc and the close box all end the box.
    g_signal_connect_swapped(box.get(), "response", G_CALLBACK(g_main_loop_quit), loop.get());
    gtk_widget_show_all(box.get());
    RunModalLoop(GTK_WINDOW(box.get()), loop.get());
}

void GtkBackend::ShowMessageBox(const MessageBoxRequest& request, std::function<void()> done) {
    // Not destroyed with the dialog under it: the worker waits for an answer
    // even when the user has left that dialog meanwhile.
    TopLevelRef held(NewMessageBox(request, TopWindow(), false));
    GtkWidget* box = held.get();
    // A group of its own keeps the box out of the modal dialog's grab, so
    // both the box and the dialog under it take the user's input.
    GObjectRef<GtkWindowGroup> group(gtk_window_group_new());
    gtk_window_group_add_window(group.get(), GTK_WINDOW(box));
    workerBoxes_.emplace(box, std::move(held));

    struct Pending {
        GtkBackend* backend;
        std::function<void()> done;
    };
    auto pending = std::make_unique<Pending>(Pending{this, std::move(done)});
    // Every way out (OK, Enter, Esc, the close box) is a response; the box
    // goes with the last reference, ours.
    g_signal_connect_data(
        box, "response", G_CALLBACK(+[](GtkWidget* widget, gint, gpointer data) {
            auto* answer = static_cast<Pending*>(data);
            auto answerCaller = std::move(answer->done);
            answer->backend->workerBoxes_.erase(widget);  // frees answer
            answerCaller();
        }),
        pending.release(),
        +[](gpointer data, GClosure*) { std::unique_ptr<Pending>(static_cast<Pending*>(data)); },
        GConnectFlags{});
    gtk_widget_show_all(box);
}

void GtkBackend::WatchDescriptor(int descriptor, std::function<void()> ready) {
    if (descriptor < 0) return;
    auto& call = watchers_.emplace_back(std::make_unique<std::function<void()>>(std::move(ready)));
    watches_.emplace_back(g_unix_fd_add(
        descriptor, G_IO_IN,
        +[](gint, GIOCondition, gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_CONTINUE;
        },
        call.get()));
}

void GtkBackend::RaiseWorkerBoxes() {
    // Above the dialog that asks for them, which may be newer than they are.
    for (const auto& [box, held] : workerBoxes_) {
        if (TopWindow() != nullptr) gtk_window_set_transient_for(GTK_WINDOW(box), TopWindow());
        gtk_window_present(GTK_WINDOW(box));
    }
}

std::optional<std::string> GtkBackend::RunFileDialog(const std::vector<FileFilter>& filters) {
    // The choice comes back under a response of our own, not an "accept"
    // one: on an accept response the chooser adds the file to the user's
    // recently-used list, and the program writes nothing to disk. (Turning
    // the list off instead makes GTK empty the user's list on disk.)
    TopLevelRef chooser(
        gtk_file_chooser_dialog_new("Open", TopWindow(), GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Open", kChooseResponse, nullptr));
    GtkWindow* window = GTK_WINDOW(chooser.get());
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser.get());
    gtk_dialog_set_default_response(GTK_DIALOG(chooser.get()), kChooseResponse);
    gtk_file_chooser_set_local_only(files, TRUE);
    gtk_window_set_modal(window, TRUE);
    OfferWindowFunctions(chooser.get(), kResizableDialog);
    FitOnScreen(window);
    for (const FileFilter& entry : filters) {
        gtk_file_chooser_add_filter(files, NewFileFilter(entry));
    }
    // The dialog opens in the working folder, where a name typed without a
    // folder is looked for, not in the chooser's "Recent" view.
    CharsRef workingFolder(g_get_current_dir());
    gtk_file_chooser_set_current_folder(files, workingFolder.get());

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
        RunModalLoop(window, loop.get());
        if (response != kChooseResponse || ProgramEnding()) return std::nullopt;
        // The name as the system has it, in whatever encoding: the display
        // name would replace the bytes that are not UTF-8.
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

void GtkBackend::WakeUiThread() {
    // g_idle_add may be called from any thread and wakes the main context.
    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkBackend::RunPostedThunk, this, nullptr);
}

gboolean GtkBackend::RunPostedThunk(gpointer self) {
    static_cast<GtkBackend*>(self)->Dispatcher().RunPosted();
    return G_SOURCE_REMOVE;
}

}  // namespace velstro::gui::gtk

std::string velstro::gui::TakeToolkitOptions(int& argc, char**& argv) {
    // GTK's own group reads its options without opening the display, so
    // that what is left can be judged before the program needs one.
    // Options GTK does not know stay for the program.
    const std::unique_ptr<GOptionContext, decltype(&g_option_context_free)> context(
        g_option_context_new(nullptr), &g_option_context_free);
    g_option_context_set_help_enabled(context.get(), FALSE);
    g_option_context_set_ignore_unknown_options(context.get(), TRUE);
    g_option_context_add_group(context.get(), gtk_get_option_group(FALSE));
    GError* error = nullptr;
    if (g_option_context_parse(context.get(), &argc, &argv, &error)) return {};
    std::string what = error != nullptr ? error->message : "GTK's options cannot be read";
    if (error != nullptr) g_error_free(error);
    return what;
}

std::string_view velstro::gui::ToolkitOptionsNote() {
    return "GTK's own options, such as --display DISPLAY, are taken as well.";
}

std::unique_ptr<velstro::gui::Backend> velstro::gui::CreateNativeBackend(int& argc, char**& argv) {
    // Toolkit settings that a file dialog would otherwise write (last folder,
    // window size) stay in memory: the program keeps nothing between runs.
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    if (!gtk_init_check(&argc, &argv)) return nullptr;
    return std::make_unique<gtk::GtkBackend>();
}
