/*
 * CAboutDlg is a dialog built from its IDD template; its message map and data exchange add nothing
 * to CDialog's.
 */
#include "ui/about_dialog.h"

using velstro::gui::CDataExchange;
using velstro::gui::CDialog;
using velstro::gui::MessageMap;

CAboutDlg::CAboutDlg() : CDialog(IDD) {}

CAboutDlg::~CAboutDlg() = default;

const MessageMap* CAboutDlg::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(), {}};
    return &map;
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
}
