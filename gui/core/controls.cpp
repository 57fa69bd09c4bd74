#include "gui/core/controls.h"

int CComboBox::AddString(const std::string& text) {
    return Peer() != nullptr ? Peer()->AddComboString(GetDlgCtrlID(), text) : CB_ERR;
}

int CComboBox::InsertString(int index, const std::string& text) {
    return Peer() != nullptr ? Peer()->InsertComboString(GetDlgCtrlID(), index, text) : CB_ERR;
}

void CProgressCtrl::SetRange(short lower, short upper) {
    if (Peer() != nullptr) Peer()->SetProgressRange(GetDlgCtrlID(), lower, upper);
}

void CProgressCtrl::SetPos(int pos) {
    if (Peer() != nullptr) Peer()->SetProgressPos(GetDlgCtrlID(), pos);
}
