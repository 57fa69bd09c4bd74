#pragma once

#include <string>

#include "gui/core/controls.h"
#include "gui/core/dialog.h"
#include "res/resource.h"

// The main dialog: the user picks the application image and the port, and
// Start opens the progress dialog with the names filled in. Its texts live
// as long as the dialog, that is, for the whole run.
class CMainDlg : public velstro::gui::CDialog {
  public:
    enum { IDD = IDD_VELSTRO_DIALOG };

    explicit CMainDlg(velstro::gui::CWnd* pParent = nullptr);
    ~CMainDlg() override;

    const velstro::gui::MessageMap* GetMessageMap() const override;

  protected:
    void DoDataExchange(velstro::gui::CDataExchange* pDX) override;
    bool OnInitDialog() override;

    void OnSysCommand(velstro::gui::UINT nID, velstro::gui::LPARAM lParam);
    void OnPaint();
    velstro::gui::HICON OnQueryDragIcon();
    void OnBrowse();
    void OnStart();

    velstro::gui::HICON m_hIcon;
    velstro::gui::CEdit m_imageEdit;
    std::string m_loaderName;
    std::string m_loaderAltName;  // nothing writes it: the loader's name is fixed
    std::string m_imageName;
    std::string m_imagePath;  // empty until a file is chosen in the file dialog
    // The name the file dialog put in the edit box: m_imagePath stands for
    // the image only while the box still shows it.
    std::string m_chosenName;
    velstro::gui::CComboBox m_portCombo;
};
