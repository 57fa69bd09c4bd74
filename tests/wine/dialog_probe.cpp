// Reads what velstro.exe's main dialog shows, from another process, as a
// person sees it: the image name's edit box and the entries of the port
// list, in UTF-8, one per line:
//
//   acp: 932
//   edit: イメージ.bin
//   port: COM1
//   ...
//
// acp is the ANSI code page of the prefix it runs in, which the caller
// chose through the locale.
//
// Exit 1 when no window with the caption holds those controls.
#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"
#include "res/resource.h"

namespace {

struct Search {
    std::wstring caption;
    HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    wchar_t title[256] = {};
    ::GetWindowTextW(window, title, 256);
    if (search->caption == title && ::GetDlgItem(window, IDC_IMAGE_NAME) != nullptr &&
        ::GetDlgItem(window, IDC_PORT) != nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Bytes as they are: the console's code page must not turn them into '?'.
void Print(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    using velstro::platform::Narrow;
    Search search{argc > 1 ? argv[1] : L"velstro"};
    ::EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        Print("no main dialog\n");
        return 1;
    }
    Print("acp: " + std::to_string(::GetACP()) + "\n");
    // WM_GETTEXT itself: GetWindowText of another process's control gives
    // the text it was made with, not what it shows.
    HWND edit = ::GetDlgItem(search.found, IDC_IMAGE_NAME);
    const auto textLength = ::SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(textLength < 0 ? 0 : textLength) + 1, L'\0');
    const auto textGot = ::SendMessageW(edit, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(textGot < 0 ? 0 : textGot));
    Print("edit: " + Narrow(text) + "\n");
    const auto count = ::SendDlgItemMessageW(search.found, IDC_PORT, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = ::SendDlgItemMessageW(search.found, IDC_PORT, CB_GETLBTEXTLEN,
                                                  static_cast<WPARAM>(i), 0);
        std::wstring item(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
        const auto got =
            ::SendDlgItemMessageW(search.found, IDC_PORT, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                  reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
        Print("port: " + Narrow(item) + "\n");
    }
    return 0;
}
