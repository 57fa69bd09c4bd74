#pragma once

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/dialog.h"
#include "gui/gtk/dialog_units.h"
#include "gui/gtk/gtk_holders.h"
#include "gui/gtk/label_places.h"

namespace velstro::gui::gtk {

class GtkBackend;

// A dialog's window on GTK: a fixed layout with the template's controls at
// their positions and sizes in pixels of dialog units of the desktop's font.
// Labels are then moved to line up with their neighbours' texts.
class GtkDialogWindow final : public DialogWindow {
  public:
    GtkDialogWindow(GtkBackend& backend, Dialog& dialog);
    ~GtkDialogWindow() override;

    int RunModal() override;
    void EndModal(int result) override;
    void Show(int id, Change what) override;
    void SetTimer(unsigned id, unsigned periodMs) override;

  private:
    struct Control {
        const ControlTemplate* source;
        GtkWidget* widget;   // owned by the layout
        gulong changed = 0;  // the handler that tells the dialog of the user's changes
        int shownFilled = -1, shownWidth = -1;  // what the bar shows, in pixels
    };
    struct Timer {
        GtkDialogWindow* window;
        unsigned id;
        SourceId source;
    };

    GtkWidget* MakeControl(const ControlTemplate& control);
    ControlBox Place(const ControlTemplate& control, GtkWidget* widget) const;
    static void AlignLabels(GtkWidget* layout, const std::vector<ControlBox>& placed,
                            const std::vector<GtkWidget*>& widgets);
    void AppendMenuEntry(unsigned command, const std::string& text);
    void ShowIcon(const IconResource* icon);
    void PopUpSystemMenu(const GdkEvent* event);
    void MoveFocus(bool forward);
    void ShowProgress(Control& control, const ControlState& state);

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnKeyFirst(GtkWidget*, GdkEventKey* key, gpointer self);
    static gboolean OnKeyLast(GtkWidget*, GdkEventKey* key, gpointer self);
    static gboolean OnButton(GtkWidget*, GdkEventButton* button, gpointer self);
    static gboolean OnTimer(gpointer timer);
    static void OnEdited(GtkEditable* edit, gpointer self);
    static void OnSelected(GtkComboBox* combo, gpointer self);

    GtkBackend& backend_;
    Dialog& dialog_;
    const DialogTemplate& template_;
    TopLevelRef window_;
    BaseUnits units_;
    GtkWidget* menu_ = nullptr;  // attached to the window, goes with it
    std::map<int, Control> controls_;
    std::vector<GtkWidget*> tabOrder_;
    std::map<unsigned, std::unique_ptr<Timer>> timers_;
    MainLoopRef loop_;
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace velstro::gui::gtk
