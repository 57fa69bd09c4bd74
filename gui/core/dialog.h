#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/core/resources.h"

// A modal dialog made from a template of the installed resources, and the
// state its window shows: the caption, the system-menu entries, the icon
// and each control's text, items, selection and progress. The program binds
// handlers and sets the state by control id; a backend draws the state and
// reports what the user does. The state lives as long as this object,
// before, during and after the window. UI thread only.

namespace velstro::gui {

struct ControlState {
    ControlKind kind = ControlKind::kStatic;
    std::uint32_t style = 0;
    std::string text{};                   // not used by a combo box: its text is its selection
    std::vector<std::string> items{};     // combo box entries, in list order
    int selection = -1;                   // -1 when none
    int lower = 0, upper = 100, pos = 0;  // progress bar
};

// Which part of a control's state changed. kItems: the entries, and with
// them the selection.
enum class Change { kText, kItems, kRange, kPos };

// An entry the program adds to the window's system menu; command 0 is a
// separator.
struct MenuEntry {
    unsigned command;
    std::string text;
};

// The window of one dialog, made by a backend, which shows the dialog's
// state as it stands when the window is made. Control id 0 is the window.
class DialogWindow {
  public:
    virtual ~DialogWindow() = default;
    // Shows the window modally over the open dialogs and returns the code
    // given to EndModal, or kIdAbort when the program is ending.
    virtual int RunModal() = 0;
    // Takes effect once the current handler has returned.
    virtual void EndModal(int result) = 0;
    // Shows what changed: the caption (id 0, kText) or a control's state.
    virtual void Show(int id, Change what) = 0;
    // The timer calls the dialog's Tick(id) every periodMs until it is
    // killed or the window goes.
    virtual void SetTimer(unsigned id, unsigned periodMs) = 0;
};

class Dialog {
  public:
    // A template the resources lack gives a dialog without controls whose
    // RunModal returns -1.
    explicit Dialog(int templateId);
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // --- The program's side ---
    // What a push button (and Enter, and for Cancel Esc and the close box)
    // runs. Without a handler, OK and Cancel end the dialog with their id.
    void On(int control, std::function<void()> handler);
    // Adds a separator and an entry below the system menu's own, when the
    // template has a system menu; call before RunModal.
    void OnMenu(unsigned command, const std::string& text, std::function<void()> handler);
    // The window's icon, in every size it has; call before RunModal.
    void SetIcon(int iconId) { icon_ = FindIcon(iconId); }
    // While the window is open: tick runs every periodMs until it closes.
    void StartTimer(unsigned periodMs, std::function<void()> tick);

    // Shows the dialog modally over the open ones and returns the code given
    // to End; kIdAbort when the program is ending, -1 when the template is
    // missing.
    int RunModal();
    // The run ends once the current handler has returned.
    void End(int result);

    // A combo box's text is its selected entry, empty when none; setting a
    // text does not select.
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    // Appends to a combo box's list, which keeps the order given.
    void AddItem(int id, const std::string& text);
    // The selected entry's index, -1 when none; Select(id, -1) clears it.
    int Selection(int id) const;
    void Select(int id, int index);
    void SetRange(int id, int lower, int upper);
    // A position outside the range is kept; the bar shows it clamped.
    void SetPos(int id, int pos);

    // --- The backend's side ---
    const DialogTemplate& Template() const { return *template_; }
    // The control's state; nullptr when the template has no control id.
    const ControlState* Control(int id) const;
    const std::string& Caption() const { return caption_; }
    const std::vector<MenuEntry>& Menu() const { return menu_; }
    const IconResource* Icon() const { return icon_; }
    // What the user did. Changes of state are not shown back.
    void UserEdited(int id, const std::string& text);
    void UserSelected(int id, int index);
    // A push button, Enter (the default command), Esc and the close box
    // (Cancel).
    void Command(int id);
    // One of the program's system-menu entries.
    void MenuChosen(unsigned command);
    void Tick(unsigned timerId);

  private:
    ControlState* Find(int id, ControlKind kind);
    void Show(int id, Change what);

    const DialogTemplate* template_;
    DialogWindow* window_ = nullptr;  // while RunModal runs
    std::string caption_;
    std::map<int, ControlState> controls_;
    std::vector<MenuEntry> menu_;
    const IconResource* icon_ = nullptr;
    std::map<int, std::function<void()>> commands_;
    std::map<unsigned, std::function<void()>> menuHandlers_;
    std::function<void()> tick_;
};

}  // namespace velstro::gui
