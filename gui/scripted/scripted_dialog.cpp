#include "gui/scripted/scripted_dialog.h"

#include <cstdlib>

#include "gui/core/win_types.h"
#include "gui/scripted/scripted_backend.h"

namespace velstro::gui::scripted {

ScriptedDialog::ScriptedDialog(ScriptedBackend& backend, DialogModel& model)
    : backend_(backend), model_(model) {
    backend_.Opened(*this);
}

ScriptedDialog::~ScriptedDialog() {
    backend_.Closed(*this);
}

int ScriptedDialog::RunModal() {
    ScriptStep step;
    const std::string where = "dialog " + std::to_string(Template().id);
    while (!ended_ && backend_.NextStep(step, where)) {
        if (backend_.PerformCommonStep(step)) continue;
        std::string fault;
        if (!Perform(step, fault)) backend_.Fault(fault + " in " + where);
    }
    return ended_ ? result_ : IDABORT;
}

bool ScriptedDialog::Perform(const ScriptStep& step, std::string& fault) {
    using Kind = ScriptStep::Kind;
    auto has = [&](ControlKind kind) {
        const ControlState* control = model_.Control(step.id);
        if (control != nullptr && control->kind == kind) return true;
        fault = "no such control " + std::to_string(step.id);
        return false;
    };
    switch (step.kind) {
        case Kind::kClick:
            if (!has(ControlKind::kPushButton)) return false;
            model_.Send(MessageType::kCommand, static_cast<unsigned>(step.id));
            return true;
        case Kind::kEnter:
            model_.Send(MessageType::kCommand, static_cast<unsigned>(DefaultCommandId(Template())));
            return true;
        case Kind::kEscape:
            model_.Send(MessageType::kCommand, IDCANCEL);
            return true;
        case Kind::kCloseBox:
            model_.Send(MessageType::kSysCommand, SC_CLOSE);
            return true;
        case Kind::kType:
            if (!has(ControlKind::kEdit)) return false;
            model_.UserEdited(step.id, step.text);
            return true;
        case Kind::kSelect: {
            if (!has(ControlKind::kComboBox)) return false;
            const auto& items = model_.Control(step.id)->items;
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (items[i] == step.text) {
                    model_.UserSelected(step.id, static_cast<int>(i));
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
                if (!ended_) model_.Send(MessageType::kTimer, id);
            }
            return true;
        }
        case Kind::kMinimise:
            iconic_ = true;
            client_ = {step.id, std::atoi(step.text.c_str())};
            model_.Send(MessageType::kPaint, 0);
            return true;
        case Kind::kSystemMenu:
            for (const MenuEntry& entry : systemMenu_) {
                if (!entry.separator && entry.commandId == static_cast<unsigned>(step.id)) {
                    model_.Send(MessageType::kSysCommand, entry.commandId);
                    return true;
                }
            }
            fault = "no system-menu entry " + std::to_string(step.id);
            return false;
        case Kind::kDismissBox:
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
    result_ = result;
}

void ScriptedDialog::Show(int id, Change what) {
    const ControlState* bar = model_.Control(id);
    if (bar == nullptr) return;
    if (what == Change::kRange) {
        barLog_[id].push_back("SetRange(" + std::to_string(bar->lower) + "," +
                              std::to_string(bar->upper) + ")");
    } else if (what == Change::kPos) {
        barLog_[id].push_back("SetPos(" + std::to_string(bar->pos) + ")");
    }
}

const ControlState& ScriptedDialog::Control(int id) const {
    static const ControlState none;
    const ControlState* control = model_.Control(id);
    return control != nullptr ? *control : none;
}

std::uintptr_t ScriptedDialog::BeginPaint() {
    const std::uintptr_t context = nextContext_++;
    painting_.push_back("begin " + std::to_string(context));
    return context;
}

void ScriptedDialog::EndPaint(std::uintptr_t context) {
    painting_.push_back("end " + std::to_string(context));
}

void ScriptedDialog::DrawIcon(std::uintptr_t context, int x, int y, const IconResource* icon) {
    painting_.push_back("icon " + std::to_string(context) + " " + std::to_string(x) + " " +
                        std::to_string(y) + " " + std::to_string(icon != nullptr ? icon->id : 0));
}

std::intptr_t ScriptedDialog::SendWindowMessage(unsigned message, std::uintptr_t wParam,
                                                std::intptr_t lParam) {
    painting_.push_back("message " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                        std::to_string(lParam));
    return 0;
}

}  // namespace velstro::gui::scripted
