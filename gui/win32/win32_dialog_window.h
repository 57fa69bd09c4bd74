#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/dialog.h"
#include "gui/win32/win32_backend.h"

namespace velstro::gui::win32 {

// A dialog's window on Win32: made by the dialog manager from the
// template in memory, modeless underneath and run modally by the backend's
// loop, as DialogBox does it.
class Win32DialogWindow final : public DialogWindow {
  public:
    Win32DialogWindow(Win32Backend& backend, Dialog& dialog);
    ~Win32DialogWindow() override;
    Win32DialogWindow(const Win32DialogWindow&) = delete;
    Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

    int RunModal() override;
    void EndModal(int result) override;
    void Show(int id, Change what) override;
    void SetTimer(unsigned id, unsigned periodMs) override;

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Control(int id) const;
    bool IsPushButton(int id) const;
    // What the program set before the window was made.
    void ShowState();
    void CenterOverOwner();

    Win32Backend& backend_;
    Dialog& dialog_;
    const DialogTemplate& template_;
    std::vector<std::uint16_t> bytes_;  // the template, alive while the window is
    HWND owner_ = nullptr;
    HWND window_ = nullptr;
    bool showing_ = false;  // a change of the program's is being shown
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace velstro::gui::win32
