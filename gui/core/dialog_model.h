#pragma once

#include <map>
#include <string>
#include <vector>

#include "gui/core/resources.h"

// What a dialog's window shows, kept by the framework: the window's caption,
// its system-menu entries and icon, and each control's state. The program
// changes it through Dialog, the user through the backend; a backend only
// draws it. UI thread only.

namespace velstro::gui {

struct ControlState {
    ControlKind kind = ControlKind::kStatic;
    std::uint32_t style = 0;
    std::string text{};                   // not used by a combo box: its text is its selection
    std::vector<std::string> items{};     // combo box entries, in list order
    int selection = -1;                   // -1 when none
    int lower = 0, upper = 100, pos = 0;  // progress bar
};

// Which part of a control's state changed.
// kItems: the entries, and with them the selection.
enum class Change { kText, kItems, kRange, kPos };

// An entry the program adds to the window's system menu; command 0 is a
// separator.
struct MenuEntry {
    unsigned command;
    std::string text;
};

// The window of one dialog, made by a backend from the model, which it shows
// as it stands when the window is made. Controls are addressed by their
// template id; id 0 is the window itself.
class DialogPeer {
  public:
    virtual ~DialogPeer() = default;

    // Shows the window modally over the open dialogs and returns the code
    // given to EndModal, or kIdAbort when the program is ending.
    virtual int RunModal() = 0;
    // Takes effect once the current handler has returned.
    virtual void EndModal(int result) = 0;

    // Shows what changed in the model: the caption (id 0, kText) or a
    // control's state.
    virtual void Show(int id, Change what) = 0;

    // The timer reports OnTimer(id) every periodMs until it is killed or the
    // window goes.
    virtual void SetTimer(unsigned id, unsigned periodMs) = 0;
    virtual void KillTimer(unsigned id) = 0;
};

// What the user does in a dialog's window, as its backend reports it.
class DialogEvents {
  public:
    // A push button, Enter (the default command), Esc and the close box
    // (Cancel).
    virtual void OnCommand(int id) = 0;
    // One of the program's system-menu entries.
    virtual void OnMenu(unsigned command) = 0;
    virtual void OnTimer(unsigned id) = 0;

  protected:
    ~DialogEvents() = default;
};

class DialogModel {
  public:
    DialogModel(const DialogTemplate& dialog, DialogEvents& events);

    const DialogTemplate& Template() const { return template_; }
    // The control's state; nullptr when the template has no control id.
    const ControlState* Control(int id) const;
    const std::string& Caption() const { return caption_; }
    const std::vector<MenuEntry>& Menu() const { return menu_; }
    const IconResource* Icon() const { return icon_; }

    // The program's side. Changes reach the window at once.
    // A combo box's text is its selected entry, empty when none.
    std::string GetText(int id) const;
    void SetText(int id, const std::string& text);
    // Appends to a combo box's list; the list is shown in the order given.
    void AddItem(int id, const std::string& text);
    // -1 selects nothing.
    void Select(int id, int index);
    void SetRange(int id, int lower, int upper);
    void SetPos(int id, int pos);
    // Before the window is made: the system menu and the icon are drawn once.
    void AddMenuEntry(MenuEntry entry) { menu_.push_back(std::move(entry)); }
    void SetIcon(const IconResource* icon) { icon_ = icon; }

    // The backend's side: what the user did. Nothing is shown back.
    void UserEdited(int id, const std::string& text);
    void UserSelected(int id, int index);
    DialogEvents& Events() { return events_; }

    void SetPeer(DialogPeer* peer) { peer_ = peer; }
    DialogPeer* Peer() const { return peer_; }

  private:
    ControlState* Find(int id, ControlKind kind);
    void Show(int id, Change what);

    const DialogTemplate& template_;
    DialogEvents& events_;
    DialogPeer* peer_ = nullptr;
    std::string caption_;
    std::vector<MenuEntry> menu_;
    const IconResource* icon_ = nullptr;
    std::map<int, ControlState> controls_;
};

}  // namespace velstro::gui
