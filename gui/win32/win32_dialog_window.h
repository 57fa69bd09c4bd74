#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/dialog_model.h"
#include "gui/win32/win32_backend.h"

namespace velstro::gui::win32 {

// A dialog's window on Win32: made by the dialog manager from the
// template in memory, modeless underneath and run modally by the backend's
// loop, as DialogBox does it.
class Win32DialogWindow final : public DialogPeer {
  public:
    Win32DialogWindow(Win32Backend& backend, DialogModel& model);
    ~Win32DialogWindow() override;
    Win32DialogWindow(const Win32DialogWindow&) = delete;
    Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

    int RunModal() override;
    void EndModal(int result) override;
    void Show(int id, Change what) override;
    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override;
    void AppendSystemMenu(unsigned commandId, const std::string& text) override;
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
    void Send(MessageType type, unsigned id, std::intptr_t param = 0) {
        model_.Send(type, id, param);
    }
    void CenterOverOwner();

    Win32Backend& backend_;
    DialogModel& model_;
    const DialogTemplate& template_;
    std::vector<std::uint16_t> bytes_;  // the template, alive while the window is
    HWND owner_ = nullptr;
    HWND window_ = nullptr;
    PAINTSTRUCT paint_{};   // of the paint context that is open
    bool showing_ = false;  // a change of the program's is being shown
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace velstro::gui::win32
