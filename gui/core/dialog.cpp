#include "gui/core/dialog.h"

#include <memory>

#include "gui/core/runtime.h"

namespace velstro::gui {

namespace {
constexpr unsigned kTimerId = 1;
}  // namespace

Dialog::Dialog(int templateId) {
    DialogEvents& events = *this;
    if (const DialogTemplate* dialog = FindDialogTemplate(templateId))
        model_.emplace(*dialog, events);
}

void Dialog::On(int control, std::function<void()> handler) {
    commands_[control] = std::move(handler);
}

void Dialog::OnMenu(unsigned command, const std::string& text, std::function<void()> handler) {
    if (!model_ || (model_->Template().style & kStyleSysMenu) == 0) return;
    model_->AddMenuEntry({0, {}});
    model_->AddMenuEntry({command, text});
    menu_[command] = std::move(handler);
}

void Dialog::SetIcon(int iconId) {
    if (model_) model_->SetIcon(FindIcon(iconId));
}

void Dialog::StartTimer(unsigned periodMs, std::function<void()> tick) {
    if (!model_ || model_->Peer() == nullptr) return;
    tick_ = std::move(tick);
    model_->Peer()->SetTimer(kTimerId, periodMs);
}

int Dialog::RunModal() {
    if (!model_) return -1;
    if (ProgramEnding()) return kIdAbort;
    const std::unique_ptr<DialogPeer> peer = CurrentBackend().CreateDialogWindow(*model_);
    model_->SetPeer(peer.get());
    const int result = peer->RunModal();
    model_->SetPeer(nullptr);
    tick_ = nullptr;
    return result;
}

void Dialog::End(int result) {
    if (model_ && model_->Peer() != nullptr) model_->Peer()->EndModal(result);
}

std::string Dialog::Text(int id) const {
    return model_ ? model_->GetText(id) : std::string();
}

void Dialog::SetText(int id, const std::string& text) {
    if (model_) model_->SetText(id, text);
}

void Dialog::AddItem(int id, const std::string& text) {
    if (model_) model_->AddItem(id, text);
}

int Dialog::Selection(int id) const {
    const ControlState* control = model_ ? model_->Control(id) : nullptr;
    return control != nullptr ? control->selection : -1;
}

void Dialog::Select(int id, int index) {
    if (model_) model_->Select(id, index);
}

void Dialog::SetRange(int id, int lower, int upper) {
    if (model_) model_->SetRange(id, lower, upper);
}

void Dialog::SetPos(int id, int pos) {
    if (model_) model_->SetPos(id, pos);
}

void Dialog::OnCommand(int id) {
    auto handler = commands_.find(id);
    if (handler != commands_.end()) {
        handler->second();
    } else if (id == kIdOk || id == kIdCancel) {
        End(id);
    }
}

void Dialog::OnMenu(unsigned command) {
    auto handler = menu_.find(command);
    if (handler != menu_.end()) handler->second();
}

void Dialog::OnTimer(unsigned id) {
    if (id == kTimerId && tick_) tick_();
}

}  // namespace velstro::gui
