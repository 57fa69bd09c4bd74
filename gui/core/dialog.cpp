/*
 * Keeps a dialog's caption, menu entries, icon and per-control state, built from its template. A
 * change updates that state and then asks the window, when one is open, to show it. The backend
 * feeds the user's actions back through UserEdited, UserSelected, Command, MenuChosen and Tick.
 */
#include "gui/core/dialog.h"

#include <memory>

#include "gui/core/backend.h"
#include "gui/core/runtime.h"

namespace velstro::gui {

namespace {
// StartTimer and Tick share this one id, so a later StartTimer replaces the earlier callback.
constexpr unsigned kTimerId = 1;
}  // namespace

Dialog::Dialog(int templateId) : template_(FindDialogTemplate(templateId)) {
    if (template_ == nullptr) return;
    caption_ = template_->caption;
    for (const ControlTemplate& control : template_->controls) {
        // Controls without an id get no state and cannot be addressed.
        if (control.id == kNoControlId) continue;
        ControlState state{control.kind, control.style};
        // A combo box's text is its selection.
        if (control.kind != ControlKind::kComboBox) state.text = control.text;
        controls_.emplace(control.id, std::move(state));
    }
}

void Dialog::On(int control, std::function<void()> handler) {
    commands_[control] = std::move(handler);
}

void Dialog::OnMenu(unsigned command, const std::string& text, std::function<void()> handler) {
    // Each call adds a separator (command 0) before its entry. Without a system menu, both the
    // entry and its handler are dropped.
    if (template_ == nullptr || (template_->style & kStyleSysMenu) == 0) return;
    menu_.push_back({0, {}});
    menu_.push_back({command, text});
    menuHandlers_[command] = std::move(handler);
}

void Dialog::StartTimer(unsigned periodMs, std::function<void()> tick) {
    if (window_ == nullptr) return;
    tick_ = std::move(tick);
    window_->SetTimer(kTimerId, periodMs);
}

int Dialog::RunModal() {
    if (template_ == nullptr) return -1;
    // No window is made once the program is ending.
    if (ProgramEnding()) return kIdAbort;
    const std::unique_ptr<DialogWindow> window = CurrentBackend().CreateDialogWindow(*this);
    window_ = window.get();
    const int result = window->RunModal();
    // The window is destroyed when this scope ends, so the pointer and the tick are cleared; later
    // Show, End and Tick calls then do nothing.
    window_ = nullptr;
    tick_ = nullptr;
    return result;
}

void Dialog::End(int result) {
    if (window_ != nullptr) window_->EndModal(result);
}

const ControlState* Dialog::Control(int id) const {
    auto it = controls_.find(id);
    return it != controls_.end() ? &it->second : nullptr;
}

ControlState* Dialog::Find(int id, ControlKind kind) {
    auto it = controls_.find(id);
    return it != controls_.end() && it->second.kind == kind ? &it->second : nullptr;
}

void Dialog::Show(int id, Change what) {
    if (window_ != nullptr) window_->Show(id, what);
}

std::string Dialog::Text(int id) const {
    // Id 0 is the window itself.
    if (id == 0) return caption_;
    const ControlState* control = Control(id);
    if (control == nullptr) return {};
    if (control->kind != ControlKind::kComboBox) return control->text;
    // UserSelected keeps the selection within items, and items only grow here, so the index is
    // valid.
    return control->selection >= 0 ? control->items[static_cast<std::size_t>(control->selection)]
                                   : std::string();
}

void Dialog::SetText(int id, const std::string& text) {
    if (id == 0) {
        caption_ = text;
    } else {
        auto it = controls_.find(id);
        // A combo box is left unchanged, because its text is its selection.
        if (it == controls_.end() || it->second.kind == ControlKind::kComboBox) return;
        it->second.text = text;
    }
    Show(id, Change::kText);
}

void Dialog::AddItem(int id, const std::string& text) {
    ControlState* combo = Find(id, ControlKind::kComboBox);
    if (combo == nullptr) return;
    combo->items.push_back(text);
    Show(id, Change::kItems);
}

int Dialog::Selection(int id) const {
    const ControlState* control = Control(id);
    return control != nullptr ? control->selection : -1;
}

void Dialog::Select(int id, int index) {
    // An out-of-range index leaves the selection as it was, yet the items are still redrawn.
    UserSelected(id, index);
    Show(id, Change::kItems);
}

void Dialog::SetRange(int id, int lower, int upper) {
    ControlState* bar = Find(id, ControlKind::kProgressBar);
    if (bar == nullptr) return;
    bar->lower = lower;
    bar->upper = upper;
    Show(id, Change::kRange);
}

void Dialog::SetPos(int id, int pos) {
    ControlState* bar = Find(id, ControlKind::kProgressBar);
    if (bar == nullptr) return;
    bar->pos = pos;
    Show(id, Change::kPos);
}

void Dialog::UserEdited(int id, const std::string& text) {
    if (ControlState* edit = Find(id, ControlKind::kEdit)) edit->text = text;
}

void Dialog::UserSelected(int id, int index) {
    ControlState* combo = Find(id, ControlKind::kComboBox);
    // With 3 items, -1 through 2 are taken and 3 is ignored.
    if (combo != nullptr && index >= -1 && index < static_cast<int>(combo->items.size())) {
        combo->selection = index;
    }
}

void Dialog::Command(int id) {
    auto handler = commands_.find(id);
    if (handler != commands_.end()) {
        handler->second();
    } else if (id == kIdOk || id == kIdCancel) {
        End(id);
    }
}

void Dialog::MenuChosen(unsigned command) {
    auto handler = menuHandlers_.find(command);
    if (handler != menuHandlers_.end()) handler->second();
}

void Dialog::Tick(unsigned timerId) {
    // Does nothing for other ids, or once RunModal has cleared tick_.
    if (timerId == kTimerId && tick_) tick_();
}

}  // namespace velstro::gui
