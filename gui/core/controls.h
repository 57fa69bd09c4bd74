#pragma once

#include <string>

#include "gui/core/wnd.h"

namespace velstro::gui {

// The controls a dialog binds (DDX_Control). Text goes through CWnd's
// GetWindowText and SetWindowText; for a drop-down list GetWindowText gives
// the selected entry, or an empty text when none is selected.

inline constexpr int CB_ERR = -1;

class CEdit : public CWnd {};
class CStatic : public CWnd {};

class CComboBox : public CWnd {
  public:
    // Adds an entry; a sorted list sorts it in. Returns its index.
    int AddString(const std::string& text);
    // Puts an entry at index (-1: at the end) without sorting it in.
    int InsertString(int index, const std::string& text);
};

class CProgressCtrl : public CWnd {
  public:
    // The 16-bit form of the range, as the control takes it.
    void SetRange(short lower, short upper);
    // A position outside the range is handed on; the bar shows it clamped.
    void SetPos(int pos);
};

}  // namespace velstro::gui
