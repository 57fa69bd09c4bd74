#pragma once

#include <memory>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/controls.h"
#include "gui/core/wnd.h"

namespace velstro::gui {

// Modal dialogs built from the templates of the installed resources.

class CDialog;

// Carries one data exchange between a dialog and its members.
class CDataExchange {
  public:
    CDataExchange(CDialog* dialog, bool saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
};

// Binds control nIDC of the dialog to rControl, once per window.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd, private DialogEvents {
  public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    static const CRuntimeClass* RuntimeClass();
    const CRuntimeClass* GetRuntimeClass() const override;
    const MessageMap* GetMessageMap() const override;

    // Shows the dialog modally over the open ones and returns the code given
    // to EndDialog; IDABORT when the program is ending. -1 when the template
    // is missing.
    virtual int DoModal();
    // Binds the controls (DoDataExchange). Returning true lets the first
    // control that takes the focus have it.
    virtual bool OnInitDialog();
    void EndDialog(int result);

  protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();
    bool UpdateData(bool saveAndValidate = true);
    void OnUnhandledCommand(UINT id) override;

  private:
    friend void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
    void OnWindowMessage(WindowMessage& message) override;
    void Bind(int id, CWnd& control);

    UINT templateId_;
    std::vector<CWnd*> bound_;
};

}  // namespace velstro::gui
