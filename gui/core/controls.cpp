/*
 * Forwards combo-box and progress-bar calls to the control's model, under the control's dialog id.
 */
#include "gui/core/controls.h"

namespace velstro::gui {

int CComboBox::AddString(const std::string& text) {
    // Without a model the call does nothing, and a combo box returns CB_ERR.
    return Model() != nullptr ? Model()->AddString(GetDlgCtrlID(), text) : CB_ERR;
}

int CComboBox::InsertString(int index, const std::string& text) {
    return Model() != nullptr ? Model()->InsertString(GetDlgCtrlID(), index, text) : CB_ERR;
}

void CProgressCtrl::SetRange(short lower, short upper) {
    if (Model() != nullptr) Model()->SetRange(GetDlgCtrlID(), lower, upper);
}

void CProgressCtrl::SetPos(int pos) {
    if (Model() != nullptr) Model()->SetPos(GetDlgCtrlID(), pos);
}

}  // namespace velstro::gui
