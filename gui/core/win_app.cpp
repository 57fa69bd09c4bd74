#include "gui/core/win_app.h"

#include "gui/core/executable_title.h"
#include "gui/core/resources.h"
#include "gui/core/runtime.h"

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
    if (TheApp() == this) TheApp() = nullptr;
}

const velstro::gui::MessageMap* CWinApp::GetMessageMap() const {
    static const velstro::gui::MessageMap map{CCmdTarget::GetMessageMap(),
                                              {velstro::gui::Command(ID_HELP, &CWinApp::OnHelp)}};
    return &map;
}

bool CWinApp::InitInstance() {
    return true;
}

HICON CWinApp::LoadIcon(UINT id) const {
    return velstro::gui::FindIcon(static_cast<int>(id));
}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() {
    return TheApp();
}

void InitCommonControls() {
    velstro::gui::CurrentBackend().RegisterCommonControls();
}

void AfxEnableControlContainer() {}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return -1;
    app->InitInstance();
    // The dialogs are the whole program: no message loop follows them.
    return velstro::gui::ProgramExitCode();
}

std::string LoadString(UINT id) {
    return velstro::gui::FindString(static_cast<int>(id));
}
