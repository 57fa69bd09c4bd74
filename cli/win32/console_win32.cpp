#include <windows.h>

#include <cstdio>

#include "cli/console.h"
#include "platform/console_text.h"

namespace velstro::cli {

// Only the carriage return is sure: Wine's console, for one, takes the
// virtual-terminal mode and then prints the escape sequences as they come.
Redraw StderrRedraw() {
    return platform::IsWindowsConsole(stderr) ? Redraw::kCarriageReturn : Redraw::kNone;
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

int TerminalRows() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
    return info.srWindow.Bottom - info.srWindow.Top + 1;
}

}  // namespace velstro::cli
