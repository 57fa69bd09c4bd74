#pragma once

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/gtk/dialog_units.h"
#include "gui/gtk/gtk_holders.h"

namespace velstro::gui::gtk {

class GtkBackend;

// A dialog's window on GTK: a fixed layout with the template's controls at
// their positions and sizes in pixels of the template's dialog units.
class GtkDialogWindow final : public DialogPeer {
  public:
    GtkDialogWindow(GtkBackend& backend, const DialogTemplate& dialog, DialogEvents& events);
    ~GtkDialogWindow() override;

    int RunModal() override;
    void EndModal(int result) override;
    bool HasControl(int id) const override;
    std::string GetText(int id) const override;
    void SetText(int id, const std::string& text) override;
    int AddComboString(int id, const std::string& text) override;
    int InsertComboString(int id, int index, const std::string& text) override;
    void SetProgressRange(int id, int lower, int upper) override;
    void SetProgressPos(int id, int pos) override;
    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override;
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned commandId, const std::string& text) override;
    void SetIcon(const IconResource* icon, bool big) override;
    bool IsIconic() const override;
    Size ClientSize() const override;

  private:
    struct Control {
        const ControlTemplate* source;
        GtkWidget* widget;               // owned by the layout
        std::vector<std::string> items;  // combo box entries, in list order
        // The edit box's text as last set: a name that is not UTF-8 is shown
        // altered, and reads back as set while the user leaves it so.
        std::string setText;
        int lower = 0, upper = 100, pos = 0;
        int shownFilled = -1, shownWidth = -1;  // what the bar shows, in pixels
    };
    struct Timer {
        GtkDialogWindow* window;
        unsigned id;
        SourceId source;
    };

    GtkWidget* MakeControl(const ControlTemplate& control);
    Control* Find(int id);
    const Control* Find(int id) const;
    void Send(MessageType type, unsigned id);
    void PopUpSystemMenu(const GdkEvent* event);
    void MoveFocus(bool forward);
    void ShowProgress(Control& control);

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnKeyFirst(GtkWidget*, GdkEventKey* key, gpointer self);
    static gboolean OnKeyLast(GtkWidget*, GdkEventKey* key, gpointer self);
    static gboolean OnButton(GtkWidget*, GdkEventButton* button, gpointer self);
    static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer self);
    static gboolean OnTimer(gpointer timer);

    GtkBackend& backend_;
    const DialogTemplate& template_;
    DialogEvents& events_;
    BaseUnits units_;
    TopLevelRef window_;
    GtkWidget* menu_ = nullptr;  // attached to the window, goes with it
    std::map<int, Control> controls_;
    std::vector<GtkWidget*> tabOrder_;
    std::map<unsigned, std::unique_ptr<Timer>> timers_;
    MainLoopRef loop_;
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace velstro::gui::gtk
