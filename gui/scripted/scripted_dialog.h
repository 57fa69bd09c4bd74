#pragma once

#include <map>
#include <string>
#include <vector>

#include "gui/core/dialog_model.h"
#include "gui/scripted/script_step.h"

namespace velstro::gui::scripted {

class ScriptedBackend;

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

    // For the tests' looks.
    const DialogModel& Model() const { return model_; }
    const DialogTemplate& Template() const { return model_.Template(); }
    const std::string& Caption() const { return model_.Caption(); }
    std::string GetText(int id) const { return model_.GetText(id); }
    // The control's state; a control the template lacks fails the test.
    const ControlState& Control(int id) const;
    // What the program asked of a progress bar, in order: "SetRange(0,100)",
    // "SetPos(5)".
    std::vector<std::string>& BarLog(int id) { return barLog_[id]; }
    const std::map<unsigned, unsigned>& Timers() const { return timers_; }

    // Carries out one dialog-level step; false when the step does not fit.
    bool Perform(const ScriptStep& step, std::string& fault);

  private:
    ScriptedBackend& backend_;
    DialogModel& model_;
    std::map<int, std::vector<std::string>> barLog_;
    std::map<unsigned, unsigned> timers_;  // id -> period
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace velstro::gui::scripted
