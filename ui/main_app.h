#pragma once

#include "gui/core/win_app.h"

// The application object: shows the main dialog, and the program ends when
// that dialog ends.
class CMainApp : public velstro::gui::CWinApp {
  public:
    CMainApp();
    ~CMainApp() override;

    const velstro::gui::MessageMap* GetMessageMap() const override;
    bool InitInstance() override;
};

extern CMainApp theApp;
