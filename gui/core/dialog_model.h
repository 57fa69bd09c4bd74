#pragma once

#include <map>
#include <string>
#include <vector>

#include "gui/core/resources.h"
#include "gui/core/window_message.h"

// What a dialog's window shows, kept by the framework: the window's caption
// and each control's state. The program changes it through CWnd and the
// controls, the user through the backend; a backend only draws it.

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

class DialogModel;

// The window of one dialog, made by a backend from the model's template.
// Controls are addressed by their template id; id 0 is the window itself.
class DialogPeer {
  public:
    virtual ~DialogPeer() = default;

    // Shows the window modally over the open dialogs and returns the code
    // given to EndModal, or IDABORT when the program is ending.
    virtual int RunModal() = 0;
    // Takes effect once the current handler has returned.
    virtual void EndModal(int result) = 0;

    // Shows what changed in the model: the caption (id 0, kText) or a
    // control's state.
    virtual void Show(int id, Change what) = 0;

    // A timer reports kTimer with its id every periodMs until it is killed
    // or the window goes.
    virtual void SetTimer(unsigned id, unsigned periodMs) = 0;
    virtual void KillTimer(unsigned id) = 0;

    // The window's system menu; choosing an entry reports kSysCommand.
    // Command id 0 is a separator.
    virtual void AppendSystemMenu(unsigned commandId, const std::string& text) = 0;

    virtual void SetIcon(const IconResource* icon, bool big) = 0;
    virtual bool IsIconic() const = 0;

    // Painting by the dialog itself, for its minimised window. A paint
    // context is the windowing system's handle, 0 where it has none; where a
    // minimised window is never drawn by the program these do nothing.
    virtual std::uintptr_t BeginPaint() { return 0; }
    virtual void EndPaint(std::uintptr_t /*context*/) {}
    virtual void DrawIcon(std::uintptr_t /*context*/, int /*x*/, int /*y*/,
                          const IconResource* /*icon*/) {}
    // A message to the window itself, answered by the windowing system.
    virtual std::intptr_t SendWindowMessage(unsigned /*message*/, std::uintptr_t /*wParam*/,
                                            std::intptr_t /*lParam*/) {
        return 0;
    }
    struct Size {
        int width = 0;
        int height = 0;
    };
    virtual Size ClientSize() const = 0;
};

// Receives what happens in a dialog's window.
class DialogEvents {
  public:
    virtual void OnWindowMessage(WindowMessage& message) = 0;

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

    // The program's side. Changes reach the window at once.
    // A combo box's text is its selected entry, empty when none.
    std::string GetText(int id) const;
    void SetText(int id, const std::string& text);
    // The list keeps the order that the template's style asks for; -1 when
    // there is no such list.
    int AddString(int id, const std::string& text);
    // At the given index (-1: at the end), whatever the style: unsorted.
    int InsertString(int id, int index, const std::string& text);
    void SetRange(int id, int lower, int upper);
    void SetPos(int id, int pos);

    // The backend's side: what the user did. Nothing is shown back.
    void UserEdited(int id, const std::string& text);
    void UserSelected(int id, int index);
    void Send(WindowMessage& message) { events_.OnWindowMessage(message); }
    void Send(MessageType type, unsigned id, std::intptr_t param = 0);

    void SetPeer(DialogPeer* peer) { peer_ = peer; }
    DialogPeer* Peer() const { return peer_; }

  private:
    ControlState* Find(int id, ControlKind kind);
    void Show(int id, Change what);

    const DialogTemplate& template_;
    DialogEvents& events_;
    DialogPeer* peer_ = nullptr;
    std::string caption_;
    std::map<int, ControlState> controls_;
};

}  // namespace velstro::gui
