/*
 * Connects a framework Dialog to the scripted backend. Construction and destruction register and
 * unregister the window with the backend, and RunModal takes steps until EndModal sets ended_ or
 * the loops must end. Each dialog-level step is checked against the dialog's controls and becomes
 * the call a real window would make (Command, UserEdited, UserSelected, Tick, MenuChosen). A step
 * that does not fit becomes a fault naming this dialog. Timers and progress-bar changes are only
 * recorded, for the test to read.
 */
#include "gui/scripted/scripted_dialog.h"

#include "gui/scripted/scripted_backend.h"

namespace velstro::gui::scripted {

ScriptedDialog::ScriptedDialog(ScriptedBackend& backend, Dialog& dialog)
    : backend_(backend), dialog_(dialog) {
    // From here until destruction, this is the backend's TopDialog unless a newer one opens.
    backend_.Opened(*this);
}

ScriptedDialog::~ScriptedDialog() {
    backend_.Closed(*this);
}

int ScriptedDialog::RunModal() {
    ScriptStep step;
    // Fault texts name the dialog by its template id, as in "dialog 101".
    const std::string where = "dialog " + std::to_string(dialog_.Template().id);
    // ended_ is checked before a step is taken, so the steps after one that ends the dialog are
    // left for the loop outside.
    while (!ended_ && backend_.NextStep(step, where)) {
        if (backend_.PerformCommonStep(step)) continue;
        std::string fault;
        // The fault ends every loop; this one stops at its next NextStep.
        if (!Perform(step, fault)) backend_.Fault(fault + " in " + where);
    }
    // Without EndModal, as after a fault or when the script runs out, the result is kIdAbort.
    return ended_ ? result_ : kIdAbort;
}

bool ScriptedDialog::Perform(const ScriptStep& step, std::string& fault) {
    using Kind = ScriptStep::Kind;
    // A control of the wrong kind gets the same "no such control" text as a missing id.
    auto has = [&](ControlKind kind) {
        const ControlState* control = dialog_.Control(step.id);
        if (control != nullptr && control->kind == kind) return true;
        fault = "no such control " + std::to_string(step.id);
        return false;
    };
    switch (step.kind) {
        case Kind::kClick:
            if (!has(ControlKind::kPushButton)) return false;
            dialog_.Command(step.id);
            return true;
        case Kind::kEnter:
            // Enter sends the template's default command without checking that a button has that
            // id.
            dialog_.Command(DefaultCommandId(dialog_.Template()));
            return true;
        case Kind::kEscape:
        case Kind::kCloseBox:
            // Escape and the close box both send kIdCancel.
            dialog_.Command(kIdCancel);
            return true;
        case Kind::kType:
            if (!has(ControlKind::kEdit)) return false;
            dialog_.UserEdited(step.id, step.text);
            return true;
        case Kind::kSelect: {
            if (!has(ControlKind::kComboBox)) return false;
            const auto& items = dialog_.Control(step.id)->items;
            for (std::size_t i = 0; i < items.size(); ++i) {
                // The first entry with exactly this text wins, and its index is passed: "Medium"
                // in {"Small","Medium"} selects 1.
                if (items[i] == step.text) {
                    dialog_.UserSelected(step.id, static_cast<int>(i));
                    return true;
                }
            }
            fault = "no entry \"" + step.text + "\" in list " + std::to_string(step.id);
            return false;
        }
        case Kind::kTick: {
            // Copied: a handler may set or kill timers.
            const auto running = timers_;
            for (const auto& [id, period] : running) {
                // A timer set during the tick first fires on the next one; once a handler ends the
                // dialog, the remaining timers do not fire.
                if (!ended_) dialog_.Tick(id);
            }
            return true;
        }
        case Kind::kSystemMenu:
            for (const MenuEntry& entry : dialog_.Menu()) {
                // Entries whose command is 0 are skipped, so a step with id 0 never matches.
                if (entry.command != 0 && entry.command == static_cast<unsigned>(step.id)) {
                    dialog_.MenuChosen(entry.command);
                    return true;
                }
            }
            fault = "no system-menu entry " + std::to_string(step.id);
            return false;
        case Kind::kDismissBox:
            // Message boxes take this step in their own loop; reaching a dialog means no box was
            // open above it.
            fault = "no message box was open to dismiss";
            return false;
        case Kind::kChooseFile:
        case Kind::kCancelFile:
            fault = "no file dialog was open";
            return false;
        default:
            fault = "unexpected step";
            return false;
    }
}

void ScriptedDialog::EndModal(int result) {
    ended_ = true;
    // Only records the end; RunModal sees ended_ before its next step.
    result_ = result;
}

void ScriptedDialog::Show(int id, Change what) {
    const ControlState* bar = dialog_.Control(id);
    // Unknown ids are ignored, and other Change kinds log nothing.
    if (bar == nullptr) return;
    if (what == Change::kRange) {
        // With lower 0 and upper 100 this logs "SetRange(0,100)".
        barLog_[id].push_back("SetRange(" + std::to_string(bar->lower) + "," +
                              std::to_string(bar->upper) + ")");
    } else if (what == Change::kPos) {
        barLog_[id].push_back("SetPos(" + std::to_string(bar->pos) + ")");
    }
}

}  // namespace velstro::gui::scripted
