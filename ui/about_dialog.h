#pragma once

#include "gui/core/dialog.h"
#include "res/resource.h"

// The About box: the program's name, version and notice; OK closes it.
class CAboutDlg : public velstro::gui::CDialog {
  public:
    enum { IDD = IDD_ABOUTBOX };

    CAboutDlg();
    ~CAboutDlg() override;

    const velstro::gui::MessageMap* GetMessageMap() const override;

  protected:
    void DoDataExchange(velstro::gui::CDataExchange* pDX) override;
};
