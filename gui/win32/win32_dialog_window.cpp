#include "gui/win32/win32_dialog_window.h"

#include "gui/core/runtime.h"
#include "gui/win32/dialog_template_bytes.h"
#include "platform/win32/wide_text.h"

namespace velstro::gui::win32 {

namespace {

using platform::Narrow;
using platform::Wide;

std::string WindowText(HWND window) {
    if (window == nullptr) return {};
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

}  // namespace

Win32DialogWindow::Win32DialogWindow(Win32Backend& backend, Dialog& dialog)
    : backend_(backend),
      dialog_(dialog),
      template_(dialog.Template()),
      owner_(backend.TopWindow()) {
    // Shown by RunModal, once the window shows the dialog's state.
    bytes_ =
        BuildDialogTemplate(template_, template_.style & ~static_cast<std::uint32_t>(WS_VISIBLE));
    window_ = ::CreateDialogIndirectParamW(
        ::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()), owner_,
        &Win32DialogWindow::DialogProc, reinterpret_cast<LPARAM>(this));
    if (window_ != nullptr) ShowState();
}

void Win32DialogWindow::ShowState() {
    for (const ControlTemplate& control : template_.controls) {
        if (control.kind == ControlKind::kComboBox) Show(control.id, Change::kItems);
        if (control.kind == ControlKind::kProgressBar) Show(control.id, Change::kRange);
        if (control.kind == ControlKind::kEdit || control.kind == ControlKind::kStatic)
            Show(control.id, Change::kText);
    }
    if (HMENU menu = ::GetSystemMenu(window_, FALSE)) {
        for (const MenuEntry& entry : dialog_.Menu()) {
            if (entry.command == 0) {
                ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            } else {
                ::AppendMenuW(menu, MF_STRING, entry.command, Wide(entry.text).c_str());
            }
        }
    }
    for (const bool big : {true, false}) {
        ::SendMessageW(window_, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                       reinterpret_cast<LPARAM>(Win32Backend::LoadIconOf(dialog_.Icon(), big)));
    }
}

Win32DialogWindow::~Win32DialogWindow() {
    if (window_ == nullptr) return;
    // No handler may reach this object from here on.
    ::SetWindowLongPtrW(window_, DWLP_USER, 0);
    ::DestroyWindow(window_);  // takes the window's timers with it
}

INT_PTR CALLBACK Win32DialogWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* self = reinterpret_cast<Win32DialogWindow*>(lParam);
        self->window_ = window;
        return FALSE;  // RunModal gives the focus
    }
    auto* self = reinterpret_cast<Win32DialogWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR Win32DialogWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            // Buttons, and Enter and Esc from the dialog manager; the other
            // controls' notifications are not commands of the dialog.
            const int id = LOWORD(wParam);
            // The user's changes go to the dialog; the program's own do not
            // come back.
            if (HIWORD(wParam) == EN_CHANGE && !showing_) {
                dialog_.UserEdited(id, WindowText(Control(id)));
                return TRUE;
            }
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                const LRESULT selected = ::SendDlgItemMessageW(window_, id, CB_GETCURSEL, 0, 0);
                dialog_.UserSelected(id, selected < 0 ? -1 : static_cast<int>(selected));
                return TRUE;
            }
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            if (lParam != 0 && !IsPushButton(id)) return FALSE;
            dialog_.Command(id);
            return TRUE;
        }
        case WM_SYSCOMMAND: {
            // The program's own entries go to the dialog, and Close as
            // Cancel; moving, the keyboard menu and the rest stay with the
            // dialog manager.
            const auto command = static_cast<unsigned>(wParam & 0xFFF0);
            if (command >= 0xF000 && command != SC_CLOSE) return FALSE;
            if (command == SC_CLOSE) {
                dialog_.Command(IDCANCEL);
            } else {
                dialog_.MenuChosen(command);
            }
            ::SetWindowLongPtrW(window_, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        case WM_TIMER:
            dialog_.Tick(static_cast<unsigned>(wParam));
            return TRUE;
        default:
            return FALSE;
    }
}

HWND Win32DialogWindow::Control(int id) const {
    return window_ != nullptr ? ::GetDlgItem(window_, id) : nullptr;
}

bool Win32DialogWindow::IsPushButton(int id) const {
    for (const ControlTemplate& control : template_.controls) {
        if (control.id == id) return control.kind == ControlKind::kPushButton;
    }
    return false;
}

void Win32DialogWindow::CenterOverOwner() {
    RECT area{};
    if (owner_ != nullptr && !::IsIconic(owner_)) {
        ::GetWindowRect(owner_, &area);
    } else {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT own{};
    ::GetWindowRect(window_, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    ::SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Win32DialogWindow::RunModal() {
    if (window_ == nullptr) return -1;
    // As DialogBox: the window under a modal dialog takes no input.
    const bool disabledOwner = owner_ != nullptr && ::IsWindowEnabled(owner_);
    if (disabledOwner) ::EnableWindow(owner_, FALSE);
    CenterOverOwner();
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
    if (HWND first = ::GetNextDlgTabItem(window_, nullptr, FALSE)) {
        ::SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    }

    backend_.RunModalLoop(window_, ended_);

    // The owner takes the input back before this window hides, so that the
    // activation goes to it and not to another program.
    if (disabledOwner) ::EnableWindow(owner_, TRUE);
    if (owner_ != nullptr && ::GetActiveWindow() == window_) ::SetActiveWindow(owner_);
    ::ShowWindow(window_, SW_HIDE);
    return ended_ ? result_ : kIdAbort;
}

void Win32DialogWindow::EndModal(int result) {
    ended_ = true;
    result_ = result;
    // Wakes the loop, which then sees ended_.
    if (window_ != nullptr) ::PostMessageW(window_, WM_NULL, 0, 0);
}

void Win32DialogWindow::Show(int id, Change what) {
    if (id == 0) {
        ::SetWindowTextW(window_, Wide(dialog_.Caption()).c_str());
        return;
    }
    const ControlState* state = dialog_.Control(id);
    HWND control = Control(id);
    if (state == nullptr || control == nullptr) return;
    showing_ = true;
    switch (what) {
        case Change::kText:
            ::SetWindowTextW(control, Wide(state->text).c_str());
            break;
        case Change::kItems:
            // In the dialog's order: the list's own sorting is not asked for.
            ::SendMessageW(control, CB_RESETCONTENT, 0, 0);
            for (const std::string& item : state->items) {
                ::SendMessageW(control, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(Wide(item).c_str()));
            }
            ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(state->selection), 0);
            break;
        case Change::kRange:
            // The 16-bit form: both ends in one value.
            ::SendMessageW(control, PBM_SETRANGE, 0, MAKELPARAM(state->lower, state->upper));
            break;
        case Change::kPos:
            ::SendMessageW(control, PBM_SETPOS, static_cast<WPARAM>(state->pos), 0);
            break;
    }
    showing_ = false;
}

void Win32DialogWindow::SetTimer(unsigned id, unsigned periodMs) {
    ::SetTimer(window_, id, periodMs, nullptr);
}

}  // namespace velstro::gui::win32
