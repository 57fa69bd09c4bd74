#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/win32/win32_backend.h"

namespace velstro::gui::win32 {

// A dialog's window on Win32: made by the dialog manager from the
// template in memory, modeless underneath and run modally by the backend's
// loop, as DialogBox does it.
class Win32DialogWindow final : public DialogPeer {
  public:
    Win32DialogWindow(Win32Backend& backend, const DialogTemplate& dialog, DialogEvents& events);
    ~Win32DialogWindow() override;
    Win32DialogWindow(const Win32DialogWindow&) = delete;
    Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

    int RunModal() override;
    void EndModal(int result) override;
    bool HasControl(int id) const override;
    std::string GetText(int id) const override;
    void SetText(int id, const std::string& text) override;
    int AddComboString(int id, const std::string& text) override;
    int InsertComboString(int id, int index, const std::string& text) override;
    void SetProgressRange(int id, int lower, int upper) override;
    void SetProgressPos(int id, int pos) override;
    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override;
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned commandId, const std::string& text) override;
    void SetIcon(const IconResource* icon, bool big) override;
    bool IsIconic() const override;
    std::uintptr_t BeginPaint() override;
    void EndPaint(std::uintptr_t context) override;
    void DrawIcon(std::uintptr_t context, int x, int y, const IconResource* icon) override;
    std::intptr_t SendWindowMessage(unsigned message, std::uintptr_t wParam,
                                    std::intptr_t lParam) override;
    Size ClientSize() const override;

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Control(int id) const;
    bool IsPushButton(int id) const;
    void Send(MessageType type, unsigned id, std::intptr_t param = 0);
    void CenterOverOwner();

    Win32Backend& backend_;
    const DialogTemplate& template_;
    DialogEvents& events_;
    std::vector<std::uint16_t> bytes_;  // the template, alive while the window is
    HWND owner_ = nullptr;
    HWND window_ = nullptr;
    PAINTSTRUCT paint_{};  // of the paint context that is open
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace velstro::gui::win32
