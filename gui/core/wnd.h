#pragma once

#include <string>

#include "gui/core/backend.h"
#include "gui/core/cmd_target.h"

namespace velstro::gui {

// Windows and controls. A CWnd stands for a window of a dialog, or for one of
// its controls once the dialog has bound it (DDX_Control); an unbound CWnd
// answers with empty values and ignores changes. UI thread only.

struct CRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_SEPARATOR = 0x0800;

class CMenu {
  public:
    // Appends a separator (MF_SEPARATOR) or a text entry (MF_STRING) whose
    // choice reports the command id.
    bool AppendMenu(UINT flags, UINT_PTR idNewItem = 0, const std::string& newItem = {});

  private:
    friend class CWnd;
    DialogPeer* peer_ = nullptr;
};

class CWnd : public CCmdTarget {
  public:
    static const CRuntimeClass* RuntimeClass();
    const CRuntimeClass* GetRuntimeClass() const override;

    bool IsBound() const { return model_ != nullptr; }
    int GetDlgCtrlID() const { return id_; }

    void GetWindowText(std::string& text) const;
    void SetWindowText(const std::string& text);

    // The window's system menu, or nullptr when its style has none.
    CMenu* GetSystemMenu(bool revert);
    void SetIcon(HICON icon, bool bigIcon);
    bool IsIconic() const;
    // Sent to the window itself; answered by the windowing system.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void GetClientRect(CRect* rect) const;

    // Timer messages arrive at the window's timer handler; no callback.
    UINT_PTR SetTimer(UINT_PTR idEvent, UINT elapseMs, void* timerProc);
    bool KillTimer(UINT_PTR idEvent);

    // Framework side: the window that a paint context draws in (nullptr for
    // a control or an unbound object).
    DialogPeer* PaintPeer() const { return id_ == 0 ? Peer() : nullptr; }
    // Framework side: ties this object to a window (id 0) or to a control.
    void Attach(DialogModel& model, int id, bool hasSystemMenu);
    void Detach();

  protected:
    DialogModel* Model() const { return model_; }
    DialogPeer* Peer() const { return model_ != nullptr ? model_->Peer() : nullptr; }

    // Default handlers that derived classes call for what they pass on.
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnTimer(UINT_PTR nIDEvent);
    void OnPaint();

    // Runs a message through the maps, then the default handling.
    void Dispatch(WindowMessage& message);
    // What happens to a command that no map of the window handles.
    virtual void OnUnhandledCommand(UINT id);

  private:
    DialogModel* model_ = nullptr;
    int id_ = 0;
    CMenu systemMenu_;
    bool hasSystemMenu_ = false;
};

}  // namespace velstro::gui
