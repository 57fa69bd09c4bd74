#include "ui/about_dialog.h"

CAboutDlg::CAboutDlg() : CDialog(IDD) {}

CAboutDlg::~CAboutDlg() = default;

const velstro::gui::MessageMap* CAboutDlg::GetMessageMap() const {
    static const velstro::gui::MessageMap map{CDialog::GetMessageMap(), {}};
    return &map;
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
}
