#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/scripted/script_step.h"

namespace velstro::gui::scripted {

class ScriptedBackend;

// The state of one control as a user would see it.
struct ControlModel {
    ControlKind kind;
    std::uint32_t style;
    std::string text;
    std::vector<std::string> items;  // combo box entries, in list order
    int selection = -1;
    int lower = 0, upper = 100, pos = 0;  // progress bar
    std::vector<std::string> log;         // progress-bar calls, in order
};

struct MenuEntry {
    bool separator;
    unsigned commandId;
    std::string text;
};

// A dialog window without a screen: its controls are models that the
// script changes and the test reads.
class ScriptedDialog : public DialogPeer {
  public:
    ScriptedDialog(ScriptedBackend& backend, const DialogTemplate& dialog, DialogEvents& events);
    ~ScriptedDialog() override;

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
    bool IsIconic() const override { return iconic_; }
    std::uintptr_t BeginPaint() override;
    void EndPaint(std::uintptr_t context) override;
    void DrawIcon(std::uintptr_t context, int x, int y, const IconResource* icon) override;
    std::intptr_t SendWindowMessage(unsigned message, std::uintptr_t wParam,
                                    std::intptr_t lParam) override;
    Size ClientSize() const override { return client_; }

    // For the tests' looks.
    const DialogTemplate& Template() const { return template_; }
    const std::string& Caption() const { return caption_; }
    const ControlModel& Control(int id) const;
    ControlModel& Control(int id);
    const std::map<unsigned, unsigned>& Timers() const { return timers_; }
    const std::vector<MenuEntry>& SystemMenu() const { return systemMenu_; }
    const IconResource* BigIcon() const { return bigIcon_; }
    const IconResource* SmallIcon() const { return smallIcon_; }
    // What the dialog's painting did, in order: "begin 1", "message 39 1 0",
    // "icon 1 2 2 128", "end 1" (contexts, positions, the icon's id).
    const std::vector<std::string>& Painting() const { return painting_; }

    // Carries out one dialog-level step; false when the step does not fit.
    bool Perform(const ScriptStep& step, std::string& fault);

  private:
    void Send(MessageType type, unsigned id, std::intptr_t param = 0);

    ScriptedBackend& backend_;
    const DialogTemplate& template_;
    DialogEvents& events_;
    std::string caption_;
    std::map<int, ControlModel> controls_;
    std::map<unsigned, unsigned> timers_;  // id -> period
    std::vector<MenuEntry> systemMenu_;
    const IconResource* bigIcon_ = nullptr;
    const IconResource* smallIcon_ = nullptr;
    bool iconic_ = false;
    Size client_{};
    std::uintptr_t nextContext_ = 1;
    std::vector<std::string> painting_;
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace velstro::gui::scripted
