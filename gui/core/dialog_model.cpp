/*
 * Holds what one dialog's window shows: the caption and, in a map keyed by template id, one
 * ControlState per control that has an id. The program's setters use Find to check that the id
 * names a control of the right kind, update the state, then pass a Change to the peer if one is
 * set. The user's methods update the state only, since the window already shows it. A combo box
 * keeps no text of its own; GetText reads it from the selected entry.
 */
#include "gui/core/dialog_model.h"

namespace velstro::gui {

DialogModel::DialogModel(const DialogTemplate& dialog, DialogEvents& events)
    : template_(dialog), events_(events), caption_(dialog.caption) {
    for (const ControlTemplate& control : dialog.controls) {
        // Controls without an id get no state, so Control(kNoControlId) returns nullptr and no
        // setter can reach them.
        if (control.id == kNoControlId) continue;
        ControlState state;
        state.kind = control.kind;
        state.style = control.style;
        // A combo box's text is its selection.
        if (control.kind != ControlKind::kComboBox) state.text = control.text;
        // If a template repeats an id, emplace keeps the first control's state and drops the later
        // ones.
        controls_.emplace(control.id, std::move(state));
    }
}

const ControlState* DialogModel::Control(int id) const {
    auto it = controls_.find(id);
    return it != controls_.end() ? &it->second : nullptr;
}

ControlState* DialogModel::Find(int id, ControlKind kind) {
    auto it = controls_.find(id);
    // A kind mismatch yields nullptr, so for example SetPos on an edit control does nothing.
    return it != controls_.end() && it->second.kind == kind ? &it->second : nullptr;
}

void DialogModel::Show(int id, Change what) {
    // Before SetPeer, changes stay in the model; the window made later shows the state as it
    // stands.
    if (peer_ != nullptr) peer_->Show(id, what);
}

std::string DialogModel::GetText(int id) const {
    // Id 0 is the window itself, whose text is the caption.
    if (id == 0) return caption_;
    const ControlState* control = Control(id);
    if (control == nullptr) return {};
    if (control->kind != ControlKind::kComboBox) return control->text;
    // Select and UserSelected keep selection within -1 up to items.size() minus 1, so the index is
    // in range; with items {"a", "b"} and selection 1 this returns "b".
    return control->selection >= 0 ? control->items[static_cast<std::size_t>(control->selection)]
                                   : std::string();
}

void DialogModel::SetText(int id, const std::string& text) {
    if (id == 0) {
        caption_ = text;
    } else {
        auto it = controls_.find(id);
        // A combo box's text is its selection, which a text does not set.
        if (it == controls_.end() || it->second.kind == ControlKind::kComboBox) return;
        it->second.text = text;
    }
    Show(id, Change::kText);
}

void DialogModel::AddItem(int id, const std::string& text) {
    ControlState* combo = Find(id, ControlKind::kComboBox);
    if (combo == nullptr) return;
    combo->items.push_back(text);
    Show(id, Change::kItems);
}

void DialogModel::Select(int id, int index) {
    ControlState* combo = Find(id, ControlKind::kComboBox);
    // Indexes outside that range are ignored; with two items, index 2 leaves the selection as it
    // was.
    if (combo == nullptr || index < -1 || index >= static_cast<int>(combo->items.size())) return;
    combo->selection = index;
    Show(id, Change::kItems);
}

void DialogModel::SetRange(int id, int lower, int upper) {
    ControlState* bar = Find(id, ControlKind::kProgressBar);
    if (bar == nullptr) return;
    bar->lower = lower;
    bar->upper = upper;
    Show(id, Change::kRange);
}

void DialogModel::SetPos(int id, int pos) {
    ControlState* bar = Find(id, ControlKind::kProgressBar);
    if (bar == nullptr) return;
    bar->pos = pos;
    Show(id, Change::kPos);
}

void DialogModel::UserEdited(int id, const std::string& text) {
    // Not shown back: the window already holds what the user typed.
    if (ControlState* edit = Find(id, ControlKind::kEdit)) edit->text = text;
}

void DialogModel::UserSelected(int id, int index) {
    ControlState* combo = Find(id, ControlKind::kComboBox);
    if (combo != nullptr && index >= -1 && index < static_cast<int>(combo->items.size())) {
        combo->selection = index;
    }
}

}  // namespace velstro::gui
