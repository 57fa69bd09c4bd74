#include "ui/main_app.h"

#include "ui/main_dialog.h"

using velstro::gui::AfxEnableControlContainer;
using velstro::gui::Command;
using velstro::gui::CWinApp;
using velstro::gui::ID_HELP;
using velstro::gui::InitCommonControls;
using velstro::gui::MessageMap;

// Constructed with no name, so the title is the executable's name.
CMainApp theApp;

CMainApp::CMainApp() = default;

CMainApp::~CMainApp() = default;

const MessageMap* CMainApp::GetMessageMap() const {
    static const MessageMap map{CWinApp::GetMessageMap(), {Command(ID_HELP, &CMainApp::OnHelp)}};
    return &map;
}

bool CMainApp::InitInstance() {
    InitCommonControls();
    CWinApp::InitInstance();
    AfxEnableControlContainer();

    CMainDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;  // the dialog ends with this function

    // The dialog was the program: no message loop follows it.
    return false;
}
