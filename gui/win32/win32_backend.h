#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gui/core/backend.h"
#include "gui/win32/windows_api.h"

namespace velstro::gui::win32 {

// The backend on the Win32 API. Dialogs are made from in-memory templates
// and run in a modal loop of our own, as the dialog manager's DialogBox
// does; posts from other threads wake the UI thread through a message-only
// window, which every modal loop of the thread (ours, a message box's, the
// file dialog's) dispatches.
class Win32Backend final : public Backend {
  public:
    Win32Backend();
    ~Win32Backend() override;

    std::unique_ptr<DialogWindow> CreateDialogWindow(Dialog& dialog) override;
    void RunMessageBox(const MessageBoxRequest& request) override;
    void ShowMessageBox(const MessageBoxRequest& request, std::function<void()> done) override;
    std::optional<std::string> RunFileDialog(const std::vector<FileFilter>& filters) override;
    void EndAllModalLoops() override;
    void WakeUiThread() override;

    // For the dialog windows.
    HWND TopWindow() const { return levels_.empty() ? nullptr : levels_.back(); }
    // Runs the thread's messages, with dialog keys for window, until ended
    // is true or the program ends.
    void RunModalLoop(HWND window, const bool& ended);
    // The program icon of resource id at the given size; shared, never
    // destroyed by the caller.
    static HICON LoadIconOf(const IconResource* icon, bool big);
    // Threads of worker boxes not yet joined: each is joined as soon as its
    // box has been dismissed. For the tests.
    std::size_t BoxThreadCount() const { return boxThreads_.size(); }

  private:
    // Boxes that workers wait on run on threads of their own, so that the
    // dialogs stay live; the backend takes them down when it goes.
    struct BoxThreads {
        std::mutex mutex;
        bool closing = false;
        std::vector<DWORD> running;  // thread ids of open boxes
    };
    static LRESULT CALLBACK WakeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND wake_ = nullptr;
    std::vector<HWND> levels_;  // the modal windows, innermost last
    std::shared_ptr<BoxThreads> boxes_ = std::make_shared<BoxThreads>();
    // UI thread only: a box's thread, by the number it was started with.
    std::map<unsigned, std::thread> boxThreads_;
    unsigned nextBox_ = 0;
};

}  // namespace velstro::gui::win32
