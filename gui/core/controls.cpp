#include "gui/core/controls.h"

int CComboBox::AddString(const std::string& text) {
    return Peer() != nullptr ? Peer()->AddComboString(GetDlgCtrlID(), text) : CB_ERR;
}

int CComboBox::InsertString(int index, const std::string& text) {
    return Peer() != nullptr ? Peer()->InsertComboString(GetDlgCtrlID(), index, text) : CB_ERR;
}

int CComboBox::GetCount() const {
    return Peer() != nullptr ? Peer()->GetComboCount(GetDlgCtrlID()) : 0;
}

int CComboBox::GetCurSel() const {
    return Peer() != nullptr ? Peer()->GetComboSelection(GetDlgCtrlID()) : CB_ERR;
}

int CComboBox::SetCurSel(int index) {
    if (Peer() == nullptr || index < -1 || index >= GetCount()) return CB_ERR;
    Peer()->SetComboSelection(GetDlgCtrlID(), index);
    return index;
}

void CComboBox::GetLBText(int index, std::string& text) const {
    text = Peer() != nullptr ? Peer()->GetComboString(GetDlgCtrlID(), index) : std::string();
}

void CProgressCtrl::SetRange(short lower, short upper) {
    if (Peer() != nullptr) Peer()->SetProgressRange(GetDlgCtrlID(), lower, upper);
}

void CProgressCtrl::SetPos(int pos) {
    if (Peer() != nullptr) Peer()->SetProgressPos(GetDlgCtrlID(), pos);
}
