#pragma once

#include <map>
#include <string>
#include <vector>

#include "gui/core/dialog.h"
#include "gui/scripted/script_step.h"

namespace velstro::gui::scripted {

class ScriptedBackend;

// A dialog window without a screen: the script changes the framework's
// state as a user would, and the test reads that state.
class ScriptedDialog : public DialogWindow {
  public:
    ScriptedDialog(ScriptedBackend& backend, Dialog& dialog);
    ~ScriptedDialog() override;

    int RunModal() override;
    void EndModal(int result) override;
    void Show(int id, Change what) override;
    void SetTimer(unsigned id, unsigned periodMs) override { timers_[id] = periodMs; }

    // For the tests' looks.
    const Dialog& State() const { return dialog_; }
    std::string GetText(int id) const { return dialog_.Text(id); }
    // What the program asked of a progress bar, in order: "SetRange(0,100)",
    // "SetPos(5)".
    std::vector<std::string>& BarLog(int id) { return barLog_[id]; }
    const std::map<unsigned, unsigned>& Timers() const { return timers_; }

    // Carries out one dialog-level step; false when the step does not fit.
    bool Perform(const ScriptStep& step, std::string& fault);

  private:
    ScriptedBackend& backend_;
    Dialog& dialog_;
    std::map<int, std::vector<std::string>> barLog_;
    std::map<unsigned, unsigned> timers_;  // id -> period
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace velstro::gui::scripted
