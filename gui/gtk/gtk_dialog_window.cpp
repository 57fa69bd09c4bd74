/*
 * Builds and runs one dialog's window from its template. The constructor places each control in a
 * fixed layout at its dialog-unit position, records controls with ids in controls_, moves labels
 * into line, and adds a popup menu and an icon when the template asks for them. RunModal shows the
 * window, modal over the backend's top window if there is one, and re-enters the backend's nested
 * loop until EndModal sets ended_ or the program ends. User actions reach the Dialog through
 * signal handlers, and the Dialog's changes come back through Show, which blocks each control's
 * change handler while it writes. The destructor removes the timers and the window's own handlers
 * first.
 */
#include "gui/gtk/gtk_dialog_window.h"

#include <algorithm>

#include "gui/core/runtime.h"
#include "gui/gtk/gtk_backend.h"
#include "gui/gtk/mnemonic.h"

namespace velstro::gui::gtk {

namespace {

// Each widget carries its command or control id under these keys, so one captureless handler
// serves every widget of a kind.
constexpr const char* kCommandKey = "velstro-command";
constexpr const char* kControlKey = "velstro-control";
// The command of the menu's own Close entry, which is Cancel.
constexpr unsigned kCloseEntry = 0xF060;

// GTK labels take UTF-8 only; a file name in another encoding is shown with
// replacement characters rather than not at all.
std::string Displayable(const std::string& text) {
    // Valid UTF-8 is returned unchanged; otherwise g_utf8_make_valid returns a new allocation that
    // CharsRef frees after it is copied into the result.
    if (g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) return text;
    CharsRef valid(g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size())));
    return valid.get();
}

// A label with the no-prefix style shows its text literally; any other label has its marker
// converted by ToGtkMnemonic, so GTK underlines the marked letter and makes it an access key.
void SetLabel(GtkWidget* label, const ControlTemplate& control, const std::string& text) {
    if ((control.style & kStaticNoPrefix) != 0) {
        gtk_label_set_text(GTK_LABEL(label), Displayable(text).c_str());
    } else {
        gtk_label_set_text_with_mnemonic(GTK_LABEL(label),
                                         ToGtkMnemonic(Displayable(text)).c_str());
    }
}

}  // namespace

// Members initialise in declaration order, so window_ exists before units_ is measured from it.
GtkDialogWindow::GtkDialogWindow(GtkBackend& backend, Dialog& dialog)
    : backend_(backend),
      dialog_(dialog),
      template_(dialog.Template()),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      units_(MeasureBaseUnits(window_.get())),
      loop_(g_main_loop_new(nullptr, FALSE)) {
    GtkWindow* window = GTK_WINDOW(window_.get());
    gtk_window_set_title(window, Displayable(dialog.Caption()).c_str());
    gtk_window_set_resizable(window, FALSE);
    // The window manager offers the boxes that the template asks for and no
    // others; the dialog's size is fixed.
    OfferWindowFunctions(window_.get(), {(template_.style & kStyleMinimizeBox) != 0,
                                         (template_.style & kStyleMaximizeBox) != 0, false});
    // The classes let a style sheet target every dialog or only one template, e.g.
    // velstro-dialog-101 for id 101.
    GtkStyleContext* style = gtk_widget_get_style_context(window_.get());
    gtk_style_context_add_class(style, "velstro-dialog");
    gtk_style_context_add_class(style, ("velstro-dialog-" + std::to_string(template_.id)).c_str());

    // GtkFixed puts children at absolute pixel positions, so the template's layout carries over
    // directly.
    GtkWidget* layout = gtk_fixed_new();
    gtk_widget_set_size_request(layout, units_.X(template_.cx), units_.Y(template_.cy));
    gtk_container_add(GTK_CONTAINER(window), layout);

    // placed and widgets run parallel to template_.controls, index for index, which AlignLabels
    // relies on.
    std::vector<ControlBox> placed;
    std::vector<GtkWidget*> widgets;
    for (const ControlTemplate& control : template_.controls) {
        GtkWidget* widget = MakeControl(control);
        gtk_fixed_put(GTK_FIXED(layout), widget, units_.X(control.x), units_.Y(control.y));
        placed.push_back(Place(control, widget));
        widgets.push_back(widget);
        // tabOrder_ keeps the template's order of tab stops; MoveFocus cycles through it.
        if ((control.style & kStyleTabStop) != 0) tabOrder_.push_back(widget);
        // The low four bits of a push button's style give its type; only the default type becomes
        // the window's default widget.
        if (control.kind == ControlKind::kPushButton &&
            (control.style & 0x000f) == kButtonDefault) {
            gtk_widget_set_can_default(widget, TRUE);
            gtk_window_set_default(window, widget);
        }
    }
    // Labels move only after every control exists, because a label's place depends on the controls
    // to its right.
    AlignLabels(layout, placed, widgets);

    if ((template_.style & kStyleSysMenu) != 0) {
        menu_ = gtk_menu_new();
        gtk_menu_attach_to_widget(GTK_MENU(menu_), window_.get(), nullptr);
        // The menu stands in for the window's system menu, whose first
        // entries are the window's own.
        AppendMenuEntry(kCloseEntry, "&Close");
        // Entries with command 0 become separators in AppendMenuEntry.
        for (const MenuEntry& entry : dialog.Menu()) AppendMenuEntry(entry.command, entry.text);
    }
    ShowIcon(dialog.Icon());
    // What the program set before the window was made.
    for (const auto& [id, control] : controls_) {
        const ControlKind kind = control.source->kind;
        if (kind == ControlKind::kComboBox) Show(id, Change::kItems);
        if (kind == ControlKind::kProgressBar) Show(id, Change::kRange);
        if (kind == ControlKind::kEdit || kind == ControlKind::kStatic) Show(id, Change::kText);
    }

    // Without button presses in the window's event mask, the right click in OnButton would not
    // arrive.
    gtk_widget_add_events(window_.get(), GDK_BUTTON_PRESS_MASK);
    g_signal_connect(window_.get(), "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_.get(), "key-press-event", G_CALLBACK(OnKeyFirst), this);
    // Connected after the default handler, OnKeyLast sees only keys that the focused widget and
    // GTK's own handling left.
    g_signal_connect_after(window_.get(), "key-press-event", G_CALLBACK(OnKeyLast), this);
    g_signal_connect(window_.get(), "button-press-event", G_CALLBACK(OnButton), this);
}

GtkDialogWindow::~GtkDialogWindow() {
    // Clearing timers_ removes their sources, so OnTimer cannot fire with a Timer that points at
    // this object.
    timers_.clear();
    // The window's handlers point at this object; none may run from here on.
    g_signal_handlers_disconnect_by_data(window_.get(), this);
}

// Height starts as the template's height in pixels and is overridden for icons and combo boxes.
// Controls with an id are recorded with their change handler so that Show can find and mute them.
GtkWidget* GtkDialogWindow::MakeControl(const ControlTemplate& control) {
    GtkWidget* widget = nullptr;
    gulong changed = 0;
    const std::string text(control.text);
    int height = units_.Y(control.cy);
    switch (control.kind) {
        case ControlKind::kPushButton:
            widget = gtk_button_new_with_mnemonic(ToGtkMnemonic(text).c_str());
            // The button's own command id travels with the widget and is read back on each click.
            g_object_set_data(G_OBJECT(widget), kCommandKey, GINT_TO_POINTER(control.id));
            g_signal_connect(
                widget, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer self) {
                    static_cast<GtkDialogWindow*>(self)->dialog_.Command(
                        GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), kCommandKey)));
                }),
                this);
            break;
        case ControlKind::kEdit:
            widget = gtk_entry_new();
            // Without a width in characters the entry insists on 150 pixels.
            gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
            gtk_entry_set_text(GTK_ENTRY(widget), Displayable(text).c_str());
            // The handler id is kept so that Show can block it while the program sets the text.
            changed = g_signal_connect(widget, "changed", G_CALLBACK(OnEdited), this);
            // Enter in an entry runs the template's default command, as Enter elsewhere does in
            // OnKeyLast.
            g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkEntry*, gpointer self) {
                                 auto* window = static_cast<GtkDialogWindow*>(self);
                                 window->dialog_.Command(DefaultCommandId(window->template_));
                             }),
                             this);
            break;
        case ControlKind::kStatic:
            widget = gtk_label_new(nullptr);
            SetLabel(widget, control, text);
            // Only the centred style centres the text; every label is aligned to the top.
            gtk_label_set_xalign(GTK_LABEL(widget),
                                 (control.style & kStaticTypeMask) == kStaticCenter ? 0.5f : 0.0f);
            gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
            gtk_label_set_single_line_mode(GTK_LABEL(widget), TRUE);
            break;
        case ControlKind::kIcon: {
            // An icon control takes the size of the icon, as on the platform
            // the templates come from.
            const IconResource* icon = FindIcon(std::atoi(text.c_str()));
            GdkPixbuf* picture = icon != nullptr ? backend_.Icons().Picture(*icon, 32) : nullptr;
            widget = picture != nullptr ? gtk_image_new_from_pixbuf(picture) : gtk_image_new();
            gtk_widget_set_valign(widget, GTK_ALIGN_START);
            // A size request of -1 means the widget's natural size, so the picture decides the
            // height, and the width below.
            height = -1;
            break;
        }
        case ControlKind::kComboBox:
            widget = gtk_combo_box_text_new();
            changed = g_signal_connect(widget, "changed", G_CALLBACK(OnSelected), this);
            // The template's height includes the dropped-down list; closed,
            // the box is one line of the font high plus its frame.
            height = units_.charHeight + 8;
            break;
        case ControlKind::kProgressBar: {
            widget = gtk_progress_bar_new();
            // The theme draws a thin bar in the middle; the control's
            // height is the bar's, inside a one-pixel frame.
            const std::string css =
                "trough, progress { min-height: " + std::to_string(std::max(height - 2, 1)) +
                "px; }";
            // The style context takes its own reference to the provider, so releasing fill at the
            // end of the case leaves the rule in force.
            GObjectRef<GtkCssProvider> fill(gtk_css_provider_new());
            gtk_css_provider_load_from_data(fill.get(), css.c_str(), -1, nullptr);
            gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                           GTK_STYLE_PROVIDER(fill.get()),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            break;
        }
    }
    const int width = control.kind == ControlKind::kIcon ? -1 : units_.X(control.cx);
    gtk_widget_set_size_request(widget, width, height);
    g_object_set_data(G_OBJECT(widget), kControlKey, GINT_TO_POINTER(control.id));
    // Controls with kNoControlId are not recorded, so Show cannot reach them, though they still
    // carry kControlKey.
    if (control.id != kNoControlId) controls_[control.id] = Control{&control, widget, changed};
    return widget;
}

ControlBox GtkDialogWindow::Place(const ControlTemplate& control, GtkWidget* widget) const {
    // A widget that the theme makes taller than asked takes its own height;
    // only a shown widget tells it. A label's is its line's.
    gtk_widget_show(widget);
    int requested = -1;
    gtk_widget_get_size_request(widget, nullptr, &requested);
    int least = 0;
    gtk_widget_get_preferred_height(widget, &least, nullptr);
    // For example, a button asked at 23 pixels whose theme needs 34 takes 34, while a label takes
    // its one line's height even when its template box is taller.
    const int height = control.kind == ControlKind::kStatic ? least : std::max(requested, least);
    return {&control, units_.X(control.x), units_.Y(control.y), height};
}

void GtkDialogWindow::AlignLabels(GtkWidget* layout, const std::vector<ControlBox>& placed,
                                  const std::vector<GtkWidget*>& widgets) {
    // LabelPlaces returns one point per control, in the same order; only controls whose place
    // changed are moved.
    const std::vector<Point> places = LabelPlaces(placed);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (places[i].x != placed[i].x || places[i].y != placed[i].y) {
            gtk_fixed_move(GTK_FIXED(layout), widgets[i], places[i].x, places[i].y);
        }
    }
}

int GtkDialogWindow::RunModal() {
    GtkWindow* window = GTK_WINDOW(window_.get());
    // TopWindow is null when no modal level is open, which makes this the main window.
    GtkWindow* parent = backend_.TopWindow();
    // The first window is the program's main window, a normal one that
    // leaves the user's other programs alone; the dialogs over it are modal
    // for velstro's windows only.
    gtk_window_set_type_hint(
        window, parent != nullptr ? GDK_WINDOW_TYPE_HINT_DIALOG : GDK_WINDOW_TYPE_HINT_NORMAL);
    gtk_window_set_modal(window, parent != nullptr);
    if (parent != nullptr) {
        gtk_window_set_transient_for(window, parent);
        gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
        // Only a dialog marked as an application window has a task-bar
        // button of its own.
        if ((template_.exStyle & kExStyleAppWindow) == 0) {
            gtk_window_set_skip_taskbar_hint(window, TRUE);
        }
    } else {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    gtk_widget_show_all(window_.get());
    // Focus starts on the first tab stop in template order.
    if (!tabOrder_.empty()) gtk_widget_grab_focus(tabOrder_.front());

    while (!ended_ && !ProgramEnding()) backend_.RunModalLoop(window, loop_.get());

    // Timers stop as soon as the loop is left, so no tick reaches a dialog that is no longer
    // running.
    timers_.clear();
    gtk_widget_hide(window_.get());
    // If the loop ended because the program is ending and EndModal was never called, the result is
    // kIdAbort.
    return ended_ ? result_ : kIdAbort;
}

// Usually called from a handler inside the nested loop; quitting loop_ returns from RunModalLoop,
// and ended_ keeps RunModal from entering it again.
void GtkDialogWindow::EndModal(int result) {
    ended_ = true;
    result_ = result;
    g_main_loop_quit(loop_.get());
}

void GtkDialogWindow::Show(int id, Change what) {
    // Id 0 stands for the window itself, whose only shown state is its caption.
    if (id == 0) {
        gtk_window_set_title(GTK_WINDOW(window_.get()), Displayable(dialog_.Caption()).c_str());
        return;
    }
    auto found = controls_.find(id);
    const ControlState* state = dialog_.Control(id);
    // Ids with no recorded widget or no state in the dialog are ignored.
    if (found == controls_.end() || state == nullptr) return;
    Control& control = found->second;
    GtkWidget* widget = control.widget;
    // What the program sets is no change of the user's.
    if (control.changed != 0) g_signal_handler_block(widget, control.changed);
    switch (what) {
        case Change::kText:
            if (state->kind == ControlKind::kEdit) {
                gtk_entry_set_text(GTK_ENTRY(widget), Displayable(state->text).c_str());
            } else if (state->kind == ControlKind::kStatic) {
                SetLabel(widget, *control.source, state->text);
            } else if (state->kind == ControlKind::kPushButton) {
                gtk_button_set_label(GTK_BUTTON(widget), ToGtkMnemonic(state->text).c_str());
            }
            break;
        case Change::kItems:
            gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(widget));
            for (const std::string& item : state->items) {
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget),
                                               Displayable(item).c_str());
            }
            // A selection of -1 leaves no item chosen.
            gtk_combo_box_set_active(GTK_COMBO_BOX(widget), state->selection);
            break;
        case Change::kRange:
        case Change::kPos:
            ShowProgress(control, *state);
            break;
    }
    if (control.changed != 0) g_signal_handler_unblock(widget, control.changed);
}

void GtkDialogWindow::OnEdited(GtkEditable* edit, gpointer self) {
    auto* window = static_cast<GtkDialogWindow*>(self);
    const auto id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(edit), kControlKey));
    // The control id stored on the widget and the entry's whole current text go to the dialog.
    window->dialog_.UserEdited(id, gtk_entry_get_text(GTK_ENTRY(edit)));
}

void GtkDialogWindow::OnSelected(GtkComboBox* combo, gpointer self) {
    auto* window = static_cast<GtkDialogWindow*>(self);
    const auto id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(combo), kControlKey));
    // gtk_combo_box_get_active gives -1 when no item is chosen.
    window->dialog_.UserSelected(id, gtk_combo_box_get_active(combo));
}

void GtkDialogWindow::ShowProgress(Control& control, const ControlState& state) {
    const double span = state.upper - state.lower;
    // For example, lower 0, upper 200 and pos 50 give 0.25; an empty or inverted range gives 0,
    // and positions outside the range are clamped.
    const double fraction = std::clamp(span > 0 ? (state.pos - state.lower) / span : 0.0, 0.0, 1.0);
    // The timer sets the position 20 times a second; redraw only when the bar
    // would look different, which keeps the UI thread near idle during a job.
    const int width = std::max(1, gtk_widget_get_allocated_width(control.widget));
    // For example, a width of 300 at 0.25 fills 75 pixels; pos 50.3 still fills 75, so nothing is
    // redrawn. shownFilled starts at -1, so the first call always draws.
    const int filled = static_cast<int>(fraction * width + 0.5);
    if (filled == control.shownFilled && width == control.shownWidth) return;
    control.shownFilled = filled;
    control.shownWidth = width;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(control.widget), fraction);
}

// The Timer lives on the heap so its address, handed to GLib, stays fixed while the map changes;
// reusing an id replaces the old Timer, whose SourceId removes its source.
void GtkDialogWindow::SetTimer(unsigned id, unsigned periodMs) {
    auto timer = std::make_unique<Timer>(Timer{this, id, SourceId()});
    timer->source = SourceId(g_timeout_add(periodMs, &GtkDialogWindow::OnTimer, timer.get()));
    timers_[id] = std::move(timer);
}

gboolean GtkDialogWindow::OnTimer(gpointer data) {
    auto* timer = static_cast<Timer*>(data);
    timer->window->dialog_.Tick(timer->id);
    // The timer repeats until timers_ is cleared or the id is set again.
    return G_SOURCE_CONTINUE;
}

void GtkDialogWindow::AppendMenuEntry(unsigned command, const std::string& text) {
    // Command 0 makes a separator; its text is not used.
    if (command == 0) {
        GtkWidget* separator = gtk_separator_menu_item_new();
        gtk_widget_show(separator);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu_), separator);
        return;
    }
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(ToGtkMnemonic(Displayable(text)).c_str());
    g_object_set_data(G_OBJECT(item), kCommandKey, GUINT_TO_POINTER(command));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* entry, gpointer self) {
                         Dialog& dialog = static_cast<GtkDialogWindow*>(self)->dialog_;
                         const unsigned chosen =
                             GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(entry), kCommandKey));
                         // The menu's Close is Cancel, as the close box and Escape are; every
                         // other entry goes to MenuChosen.
                         if (chosen == kCloseEntry) {
                             dialog.Command(kIdCancel);
                         } else {
                             dialog.MenuChosen(chosen);
                         }
                     }),
                     this);
    gtk_widget_show(item);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
}

void GtkDialogWindow::PopUpSystemMenu(const GdkEvent* event) {
    if (menu_ == nullptr) return;
    // A mouse event puts the menu at the pointer; from the keyboard it opens under the focused
    // widget, or the window, with its first entry selected so the arrow keys work at once.
    if (event != nullptr) {
        gtk_menu_popup_at_pointer(GTK_MENU(menu_), event);
        return;
    }
    GtkWidget* anchor = gtk_window_get_focus(GTK_WINDOW(window_.get()));
    if (anchor == nullptr) anchor = window_.get();
    gtk_menu_popup_at_widget(GTK_MENU(menu_), anchor, GDK_GRAVITY_SOUTH_WEST,
                             GDK_GRAVITY_NORTH_WEST, nullptr);
    gtk_menu_shell_select_first(GTK_MENU_SHELL(menu_), TRUE);
}

void GtkDialogWindow::ShowIcon(const IconResource* icon) {
    // GTK takes one list of sizes for the title bar, the task bar and the
    // window switcher alike.
    GList* list = nullptr;
    if (icon != nullptr) {
        for (const auto& picture : backend_.Icons().Pictures(*icon)) {
            list = g_list_append(list, picture.get());
        }
    }
    // The list only borrows the cache's pixbufs; ListRef frees the list cells alone, and the
    // window takes its own references. With no icon the empty list clears the window's icon.
    const ListRef pictures(list);
    gtk_window_set_icon_list(GTK_WINDOW(window_.get()), pictures.get());
}

void GtkDialogWindow::MoveFocus(bool forward) {
    if (tabOrder_.empty()) return;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_.get()));
    // A tab stop matches when it has the focus or contains the focused widget, as a combo box
    // does.
    auto at = std::find_if(tabOrder_.begin(), tabOrder_.end(), [focus](GtkWidget* widget) {
        return focus != nullptr && (widget == focus || gtk_widget_is_ancestor(focus, widget));
    });
    const auto count = static_cast<std::ptrdiff_t>(tabOrder_.size());
    // A focus outside the tab stops moves forward to the first or backward to the last. For
    // example, with three stops, going back from index 0 gives ((-1) % 3 + 3) % 3 = 2, and going
    // forward from 2 gives 0.
    std::ptrdiff_t index = at == tabOrder_.end() ? (forward ? -1 : 0) : at - tabOrder_.begin();
    index = ((index + (forward ? 1 : -1)) % count + count) % count;
    gtk_widget_grab_focus(tabOrder_[static_cast<std::size_t>(index)]);
}

gboolean GtkDialogWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    // The close box is Cancel: the dialog decides.
    static_cast<GtkDialogWindow*>(self)->dialog_.Command(kIdCancel);
    // Returning TRUE keeps GTK from destroying the window; it closes only if the dialog ends.
    return TRUE;
}

gboolean GtkDialogWindow::OnKeyFirst(GtkWidget*, GdkEventKey* key, gpointer self) {
    auto* window = static_cast<GtkDialogWindow*>(self);
    const bool shift = (key->state & GDK_SHIFT_MASK) != 0;
    switch (key->keyval) {
        case GDK_KEY_Menu:
            window->PopUpSystemMenu(nullptr);
            return TRUE;
        case GDK_KEY_F10:
            // F10 alone is left to GTK; only Shift+F10 opens the menu.
            if (!shift) return FALSE;
            window->PopUpSystemMenu(nullptr);
            return TRUE;
        case GDK_KEY_Escape:
            window->dialog_.Command(kIdCancel);
            return TRUE;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
            // Tab follows the template's order, as the dialog manager does.
            window->MoveFocus(!shift && key->keyval == GDK_KEY_Tab);
            return TRUE;
        default:
            return FALSE;
    }
}

gboolean GtkDialogWindow::OnKeyLast(GtkWidget*, GdkEventKey* key, gpointer self) {
    // Reached only when the focused control did not take the key itself.
    if (key->keyval != GDK_KEY_Return && key->keyval != GDK_KEY_KP_Enter &&
        key->keyval != GDK_KEY_ISO_Enter) {
        return FALSE;
    }
    auto* window = static_cast<GtkDialogWindow*>(self);
    // Enter runs the template's default command.
    window->dialog_.Command(DefaultCommandId(window->template_));
    return TRUE;
}

gboolean GtkDialogWindow::OnButton(GtkWidget*, GdkEventButton* button, gpointer self) {
    // Only a single right-button press opens the menu; double and triple presses arrive as other
    // event types and pass through.
    if (button->type != GDK_BUTTON_PRESS || button->button != GDK_BUTTON_SECONDARY) return FALSE;
    static_cast<GtkDialogWindow*>(self)->PopUpSystemMenu(reinterpret_cast<GdkEvent*>(button));
    return TRUE;
}

}  // namespace velstro::gui::gtk
