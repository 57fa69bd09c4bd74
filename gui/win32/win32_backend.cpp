#include "gui/win32/win32_backend.h"

#include <string>
#include <utility>

#include "gui/core/message_box.h"
#include "gui/core/runtime.h"
#include "gui/win32/win32_dialog_window.h"
#include "platform/win32/wide_text.h"

namespace velstro::gui::win32 {

namespace {

using platform::Narrow;
using platform::Wide;

constexpr wchar_t kWakeClass[] = L"velstro.wake";
constexpr UINT kWakeMessage = WM_APP + 1;

// The .exe's own module: templates' icons and the program icon live there.
HINSTANCE Module() {
    return ::GetModuleHandleW(nullptr);
}

UINT BoxStyle(const MessageBoxRequest& request) {
    return MB_OK |
           (request.icon == BoxIcon::kInformation ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
}

}  // namespace

Win32Backend::Win32Backend() {
    // The progress bar's class, before any dialog asks for it.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    WNDCLASSEXW wake{};
    wake.cbSize = sizeof(wake);
    wake.lpfnWndProc = &Win32Backend::WakeProc;
    wake.hInstance = Module();
    wake.lpszClassName = kWakeClass;
    ::RegisterClassExW(&wake);
    wake_ = ::CreateWindowExW(0, kWakeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Module(),
                              nullptr);
    ::SetWindowLongPtrW(wake_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Backend::~Win32Backend() {
    {
        std::lock_guard lock(boxes_->mutex);
        boxes_->closing = true;
    }
    // A box ends its loop on WM_QUIT. Its thread may not have a queue yet,
    // so the post is repeated until the thread is gone.
    for (auto& [number, box] : boxThreads_) {
        for (;;) {
            std::vector<DWORD> open;
            {
                std::lock_guard lock(boxes_->mutex);
                open = boxes_->running;
            }
            if (open.empty()) break;
            for (DWORD id : open) ::PostThreadMessageW(id, WM_QUIT, 0, 0);
            ::Sleep(10);
        }
        box.join();
    }
    if (wake_ != nullptr) {
        ::SetWindowLongPtrW(wake_, GWLP_USERDATA, 0);
        ::DestroyWindow(wake_);
    }
}

LRESULT CALLBACK Win32Backend::WakeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kWakeMessage) {
        auto* self = reinterpret_cast<Win32Backend*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) self->Dispatcher().RunPosted();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void Win32Backend::WakeUiThread() {
    ::PostMessageW(wake_, kWakeMessage, 0, 0);
}

std::unique_ptr<DialogWindow> Win32Backend::CreateDialogWindow(Dialog& dialog) {
    return std::make_unique<Win32DialogWindow>(*this, dialog);
}

void Win32Backend::RunModalLoop(HWND window, const bool& ended) {
    levels_.push_back(window);
    MSG msg{};
    while (!ended && !ProgramEnding()) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT: hand it on to the loops outside this one.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0) break;
        if (!::IsDialogMessageW(window, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    levels_.pop_back();
}

void Win32Backend::EndAllModalLoops() {
    // Every loop of this thread, the message boxes' and the file dialog's
    // too, ends on WM_QUIT; ours also look at ProgramEnding.
    ::PostQuitMessage(ProgramExitCode());
}

void Win32Backend::RunMessageBox(const MessageBoxRequest& request) {
    ::MessageBoxW(TopWindow(), Wide(request.text).c_str(), Wide(request.caption).c_str(),
                  BoxStyle(request));
}

void Win32Backend::ShowMessageBox(const MessageBoxRequest& request, std::function<void()> done) {
    // No owner: an owned box would disable the dialog under it, and the
    // progress dialog must go on showing and taking Cancel.
    const unsigned number = nextBox_++;
    boxThreads_.emplace(number,
                        std::thread([this, number, boxes = boxes_, text = Wide(request.text),
                                     caption = Wide(request.caption), style = BoxStyle(request),
                                     done = std::move(done)]() mutable {
                            {
                                std::lock_guard lock(boxes->mutex);
                                if (boxes->closing) return;
                                boxes->running.push_back(::GetCurrentThreadId());
                            }
                            ::MessageBoxW(nullptr, text.c_str(), caption.c_str(),
                                          style | MB_SETFOREGROUND | MB_TOPMOST);
                            std::lock_guard lock(boxes->mutex);
                            std::erase(boxes->running, ::GetCurrentThreadId());
                            if (boxes->closing) return;
                            // On the UI thread, which owns boxThreads_ and runs posts only after
                            // this call has put the thread there. The thread has nothing left to
                            // do but return, so the join is brief.
                            Dispatcher().Post([this, number, answer = std::move(done)] {
                                auto box = boxThreads_.find(number);
                                if (box != boxThreads_.end()) {
                                    box->second.join();
                                    boxThreads_.erase(box);
                                }
                                answer();
                            });
                        }));
}

std::optional<std::string> Win32Backend::RunFileDialog(const std::vector<FileFilter>& filters) {
    // "Name\0pattern;pattern\0...\0\0"
    std::wstring filter;
    for (const FileFilter& entry : filters) {
        filter += Wide(entry.name);
        filter.push_back(L'\0');
        std::string patterns;
        for (const std::string& pattern : entry.patterns) {
            if (!patterns.empty()) patterns.push_back(';');
            patterns += pattern;
        }
        filter += Wide(patterns);
        filter.push_back(L'\0');
    }
    filter.push_back(L'\0');

    // Longer than MAX_PATH: a deep path is not cut off.
    std::wstring file(32768, L'\0');

    OPENFILENAMEW ofn{};
    // The record without the fields added in Windows 2000, which every
    // Windows version takes: the dialog has no places bar, as it never had.
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    ofn.hwndOwner = TopWindow();
    ofn.lpstrFilter = filters.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    const BOOL chosen = ::GetOpenFileNameW(&ofn);
    if (!chosen || ProgramEnding()) return std::nullopt;
    return Narrow(file.c_str());
}

HICON Win32Backend::LoadIconOf(const IconResource* icon, bool big) {
    if (icon == nullptr) return nullptr;
    const int size = ::GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
    return static_cast<HICON>(::LoadImageW(Module(), MAKEINTRESOURCEW(icon->id), IMAGE_ICON, size,
                                           size, LR_DEFAULTCOLOR | LR_SHARED));
}

}  // namespace velstro::gui::win32

// Win32 has no options of its own on a program's command line.
std::string velstro::gui::TakeToolkitOptions(int&, char**&) {
    return {};
}

std::string_view velstro::gui::ToolkitOptionsNote() {
    return {};
}

std::unique_ptr<velstro::gui::Backend> velstro::gui::CreateNativeBackend(int&, char**&) {
    return std::make_unique<win32::Win32Backend>();
}
