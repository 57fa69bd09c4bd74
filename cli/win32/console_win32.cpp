#include <windows.h>

#include "cli/console.h"

namespace velstro::cli {

// The progress line redraws itself with escape sequences, which a Windows
// console carries out only with virtual-terminal processing on; a console
// that refuses it gets plain lines.
bool StderrIsTerminal() {
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (err == nullptr || err == INVALID_HANDLE_VALUE || !::GetConsoleMode(err, &mode)) {
        return false;
    }
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace velstro::cli
