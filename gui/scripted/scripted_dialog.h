#pragma once

#include <map>
#include <string>
#include <vector>

#include "gui/core/dialog_model.h"
#include "gui/scripted/script_step.h"

namespace velstro::gui::scripted {

class ScriptedBackend;

struct MenuEntry {
    bool separator;
    unsigned commandId;
    std::string text;
};

// A dialog window without a screen: the script changes the framework's
// model of it as a user would, and the test reads that model.
class ScriptedDialog : public DialogPeer {
  public:
    ScriptedDialog(ScriptedBackend& backend, DialogModel& model);
    ~ScriptedDialog() override;

    int RunModal() override;
    void EndModal(int result) override;
    void Show(int id, Change what) override;
    void SetTimer(unsigned id, unsigned periodMs) override { timers_[id] = periodMs; }
    void KillTimer(unsigned id) override { timers_.erase(id); }
    void AppendSystemMenu(unsigned commandId, const std::string& text) override {
        systemMenu_.push_back({commandId == 0, commandId, text});
    }
    void SetIcon(const IconResource* icon, bool big) override {
        (big ? bigIcon_ : smallIcon_) = icon;
    }
    bool IsIconic() const override { return iconic_; }
    std::uintptr_t BeginPaint() override;
    void EndPaint(std::uintptr_t context) override;
    void DrawIcon(std::uintptr_t context, int x, int y, const IconResource* icon) override;
    std::intptr_t SendWindowMessage(unsigned message, std::uintptr_t wParam,
                                    std::intptr_t lParam) override;
    Size ClientSize() const override { return client_; }

    // For the tests' looks.
    const DialogTemplate& Template() const { return model_.Template(); }
    const std::string& Caption() const { return model_.Caption(); }
    std::string GetText(int id) const { return model_.GetText(id); }
    // The control's state; a control the template lacks fails the test.
    const ControlState& Control(int id) const;
    // What the program asked of a progress bar, in order: "SetRange(0,100)",
    // "SetPos(5)".
    std::vector<std::string>& BarLog(int id) { return barLog_[id]; }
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
    ScriptedBackend& backend_;
    DialogModel& model_;
    std::map<int, std::vector<std::string>> barLog_;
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
