#include "gui/scripted/scripted_dialog.h"

#include <cstdlib>

#include "gui/core/combo_order.h"
#include "gui/core/runtime.h"
#include "gui/core/win_types.h"
#include "gui/scripted/scripted_backend.h"

namespace velstro::gui::scripted {

namespace {
ControlModel Unknown() {
    return {ControlKind::kStatic, 0, {}, {}, -1, 0, 0, 0, {}};
}
}  // namespace

ScriptedDialog::ScriptedDialog(ScriptedBackend& backend, const DialogTemplate& dialog,
                               DialogEvents& events)
    : backend_(backend), template_(dialog), events_(events), caption_(dialog.caption) {
    for (const ControlTemplate& control : dialog.controls) {
        if (control.id == kNoControlId) continue;
        ControlModel model{
            control.kind, control.style, std::string(control.text), {}, -1, 0, 100, 0, {}};
        if (control.kind == ControlKind::kComboBox) model.text.clear();
        controls_.emplace(control.id, std::move(model));
    }
    backend_.Opened(*this);
}

ScriptedDialog::~ScriptedDialog() {
    backend_.Closed(*this);
}

int ScriptedDialog::RunModal() {
    ScriptStep step;
    const std::string where = "dialog " + std::to_string(template_.id);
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
        auto it = controls_.find(step.id);
        if (it != controls_.end() && it->second.kind == kind) return true;
        fault = "no such control " + std::to_string(step.id);
        return false;
    };
    switch (step.kind) {
        case Kind::kClick:
            if (!has(ControlKind::kPushButton)) return false;
            Send(MessageType::kCommand, static_cast<unsigned>(step.id));
            return true;
        case Kind::kEnter:
            Send(MessageType::kCommand, static_cast<unsigned>(DefaultCommandId(template_)));
            return true;
        case Kind::kEscape:
            Send(MessageType::kCommand, IDCANCEL);
            return true;
        case Kind::kCloseBox:
            Send(MessageType::kSysCommand, SC_CLOSE);
            return true;
        case Kind::kType:
            if (!has(ControlKind::kEdit)) return false;
            controls_.at(step.id).text = step.text;
            return true;
        case Kind::kSelect: {
            if (!has(ControlKind::kComboBox)) return false;
            ControlModel& combo = controls_.at(step.id);
            for (std::size_t i = 0; i < combo.items.size(); ++i) {
                if (combo.items[i] == step.text) {
                    combo.selection = static_cast<int>(i);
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
                if (!ended_) Send(MessageType::kTimer, id);
            }
            return true;
        }
        case Kind::kMinimise:
            iconic_ = true;
            client_ = {step.id, std::atoi(step.text.c_str())};
            Send(MessageType::kPaint, 0);
            return true;
        case Kind::kSystemMenu:
            for (const MenuEntry& entry : systemMenu_) {
                if (!entry.separator && entry.commandId == static_cast<unsigned>(step.id)) {
                    Send(MessageType::kSysCommand, entry.commandId);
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

void ScriptedDialog::Send(MessageType type, unsigned id, std::intptr_t param) {
    WindowMessage message{type, id, param};
    events_.OnWindowMessage(message);
}

void ScriptedDialog::EndModal(int result) {
    ended_ = true;
    result_ = result;
}

bool ScriptedDialog::HasControl(int id) const {
    return controls_.contains(id);
}

const ControlModel& ScriptedDialog::Control(int id) const {
    static const ControlModel none = Unknown();
    auto it = controls_.find(id);
    return it != controls_.end() ? it->second : none;
}

ControlModel& ScriptedDialog::Control(int id) {
    return controls_.at(id);
}

std::string ScriptedDialog::GetText(int id) const {
    if (id == 0) return caption_;
    const ControlModel& control = Control(id);
    if (control.kind == ControlKind::kComboBox) {
        return control.selection >= 0 ? control.items[static_cast<std::size_t>(control.selection)]
                                      : std::string();
    }
    return control.text;
}

void ScriptedDialog::SetText(int id, const std::string& text) {
    if (id == 0) {
        caption_ = text;
    } else if (HasControl(id)) {
        controls_.at(id).text = text;
    }
}

int ScriptedDialog::AddComboString(int id, const std::string& text) {
    if (!HasControl(id)) return -1;
    ControlModel& combo = controls_.at(id);
    const bool sorted = (combo.style & kComboSort) != 0;
    return InsertComboString(id, sorted ? SortedInsertIndex(combo.items, text) : -1, text);
}

int ScriptedDialog::InsertComboString(int id, int index, const std::string& text) {
    if (!HasControl(id)) return -1;
    ControlModel& combo = controls_.at(id);
    const int count = static_cast<int>(combo.items.size());
    if (index > count) return -1;
    const int at = index < 0 ? count : index;
    combo.items.insert(combo.items.begin() + at, text);
    if (combo.selection >= at) ++combo.selection;
    return at;
}

void ScriptedDialog::SetProgressRange(int id, int lower, int upper) {
    if (!HasControl(id)) return;
    ControlModel& bar = controls_.at(id);
    bar.lower = lower;
    bar.upper = upper;
    bar.log.push_back("SetRange(" + std::to_string(lower) + "," + std::to_string(upper) + ")");
}

void ScriptedDialog::SetProgressPos(int id, int pos) {
    if (!HasControl(id)) return;
    ControlModel& bar = controls_.at(id);
    bar.pos = pos;
    bar.log.push_back("SetPos(" + std::to_string(pos) + ")");
}

void ScriptedDialog::SetTimer(unsigned id, unsigned periodMs) {
    timers_[id] = periodMs;
}

void ScriptedDialog::KillTimer(unsigned id) {
    timers_.erase(id);
}

void ScriptedDialog::AppendSystemMenuSeparator() {
    systemMenu_.push_back({true, 0, {}});
}

void ScriptedDialog::AppendSystemMenuItem(unsigned commandId, const std::string& text) {
    systemMenu_.push_back({false, commandId, text});
}

void ScriptedDialog::SetIcon(const IconResource* icon, bool big) {
    (big ? bigIcon_ : smallIcon_) = icon;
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
