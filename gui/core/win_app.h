#pragma once

#include <string>

#include "gui/core/cmd_target.h"

namespace velstro::gui {

class CWnd;

// The application object. One instance, a file-scope object of the program;
// its InitInstance runs the program's user interface.
class CWinApp : public CCmdTarget {
  public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    const MessageMap* GetMessageMap() const override;

    // Returning false ends the program without a message loop of its own.
    virtual bool InitInstance();

    HICON LoadIcon(UINT id) const;

    // The title: the name given at construction, else the executable's name
    // without its extension. The caption of every message box.
    const std::string& AppTitle() const { return m_pszAppName; }

    CWnd* m_pMainWnd = nullptr;

  protected:
    // The default help handler. There is no help file: it shows nothing.
    void OnHelp();

  private:
    std::string m_pszAppName;
};

CWinApp* AfxGetApp();

// Start-up calls of the platform's framework. The toolkits that stand in for
// it register their controls themselves, so both only mark the start-up.
void InitCommonControls();
void AfxEnableControlContainer();

// The program's entry into the framework, after a backend is installed:
// runs the application object's InitInstance and returns the exit code.
int AfxWinMain();

// String id of the installed resources; an empty text when it has none.
std::string LoadString(UINT id);

}  // namespace velstro::gui
