// The Win32 backend's boxes for the worker: each runs on a thread of its
// own, which is joined as soon as the user has dismissed the box, not kept
// until the program ends.
#include "gui/win32/win32_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using velstro::gui::MessageBoxRequest;
using velstro::gui::win32::Win32Backend;

constexpr wchar_t kCaption[] = L"velstro-box-test";

// Runs the UI thread's messages, as the program's modal loops do, until
// done() holds or 20 s have passed; false on time-out.
bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MSG msg{};
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    }
    return true;
}

struct BoxSearch {
    std::wstring text;
    HWND found = nullptr;
};

BOOL CALLBACK VisitBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    wchar_t caption[64] = {};
    ::GetWindowTextW(window, caption, 64);
    if (std::wstring(caption) != kCaption || !::IsWindowVisible(window)) return TRUE;
    // The box's text is a static control of its own.
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[64] = {};
        ::GetWindowTextW(child, text, 64);
        if (search->text == text) {
            search->found = window;
            return FALSE;
        }
    }
    return TRUE;
}

// Presses OK on the open box with this text, as a user would.
bool DismissBox(const std::wstring& text) {
    BoxSearch search{text};
    if (!PumpUntil([&search] {
            ::EnumWindows(&VisitBox, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        })) {
        return false;
    }
    return ::PostMessageW(search.found, WM_COMMAND, IDOK, 0) != 0;
}

TEST(Win32BackendBoxes, EachBoxThreadIsJoinedWhenItsBoxIsDismissed) {
    Win32Backend backend;
    int answered = 0;
    for (const char* text : {"first box", "second box"}) {
        MessageBoxRequest request{text, "velstro-box-test"};
        backend.ShowMessageBox(request, [&answered] { ++answered; });
    }
    EXPECT_EQ(backend.BoxThreadCount(), 2u) << "a thread per open box";

    ASSERT_TRUE(DismissBox(L"first box")) << "the first box never showed";
    ASSERT_TRUE(PumpUntil([&answered] { return answered == 1; }))
        << "dismissing the first box reached no answer";
    EXPECT_EQ(backend.BoxThreadCount(), 1u) << "the dismissed box's thread is joined at once";

    ASSERT_TRUE(DismissBox(L"second box")) << "the second box never showed";
    ASSERT_TRUE(PumpUntil([&answered] { return answered == 2; }))
        << "dismissing the second box reached no answer";
    EXPECT_EQ(backend.BoxThreadCount(), 0u) << "no thread is kept for a dismissed box";
}

}  // namespace
