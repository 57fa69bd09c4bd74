/*
 * Registers one application object in a function-local pointer: construction stores it,
 * destruction clears it, and AfxGetApp and AfxWinMain read it. AfxWinMain runs InitInstance,
 * ignores its result and returns ProgramExitCode. Icons and strings are looked up by id in the
 * installed resources.
 */
#include "gui/core/win_app.h"

#include "gui/core/executable_title.h"
#include "gui/core/resources.h"
#include "gui/core/runtime.h"

namespace velstro::gui {

namespace {
CWinApp*& TheApp() {
    static CWinApp* app = nullptr;
    return app;
}
}  // namespace

CWinApp::CWinApp(const char* appName)
    : m_pszAppName(appName != nullptr ? appName : ExecutableTitle()) {
    TheApp() = this;
}

CWinApp::~CWinApp() {
    // Clears the pointer only while it still names this object, so destroying an older object
    // leaves a newer one registered.
    if (TheApp() == this) TheApp() = nullptr;
}

const MessageMap* CWinApp::GetMessageMap() const {
    static const MessageMap map{CCmdTarget::GetMessageMap(), {Command(ID_HELP, &CWinApp::OnHelp)}};
    return &map;
}

bool CWinApp::InitInstance() {
    return true;
}

HICON CWinApp::LoadIcon(UINT id) const {
    return FindIcon(static_cast<int>(id));
}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() {
    return TheApp();
}

void InitCommonControls() {
    CurrentBackend().RegisterCommonControls();
}

void AfxEnableControlContainer() {}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return -1;
    app->InitInstance();
    // The dialogs are the whole program: no message loop follows them.
    return ProgramExitCode();
}

std::string LoadString(UINT id) {
    return FindString(static_cast<int>(id));
}

}  // namespace velstro::gui
