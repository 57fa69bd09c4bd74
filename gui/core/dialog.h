#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "gui/core/dialog_model.h"

namespace velstro::gui {

// A modal dialog made from a template of the installed resources. The
// program binds a handler to a control with On and reads and sets the
// controls' state by id; the state lives as long as this object, before,
// during and after the window. UI thread only.
class Dialog : private DialogEvents {
  public:
    explicit Dialog(int templateId);
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // What a push button (and Enter, and for Cancel Esc and the close box)
    // runs. Without a handler, OK and Cancel end the dialog with their id.
    void On(int control, std::function<void()> handler);
    // Adds a separator and an entry below the system menu's own, when the
    // template has a system menu; call before RunModal.
    void OnMenu(unsigned command, const std::string& text, std::function<void()> handler);
    // The window's icon, in every size it has; call before RunModal.
    void SetIcon(int iconId);
    // While the window is open: tick runs every periodMs until it closes.
    void StartTimer(unsigned periodMs, std::function<void()> tick);

    // Shows the dialog modally over the open ones and returns the code given
    // to End; kIdAbort when the program is ending, -1 when the template is
    // missing.
    int RunModal();
    // The run ends once the current handler has returned.
    void End(int result);

    // A combo box's text is its selected entry, empty when none.
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    void AddItem(int id, const std::string& text);
    // The selected entry's index, -1 when none; Select(id, -1) clears it.
    int Selection(int id) const;
    void Select(int id, int index);
    void SetRange(int id, int lower, int upper);
    // A position outside the range is kept; the bar shows it clamped.
    void SetPos(int id, int pos);

    // The state as the window shows it; nullptr when the template is missing.
    const DialogModel* Model() const { return model_ ? &*model_ : nullptr; }

  private:
    void OnCommand(int id) override;
    void OnMenu(unsigned command) override;
    void OnTimer(unsigned id) override;

    std::optional<DialogModel> model_;
    std::map<int, std::function<void()>> commands_;
    std::map<unsigned, std::function<void()>> menu_;
    std::function<void()> tick_;
};

}  // namespace velstro::gui
