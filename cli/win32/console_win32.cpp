#include <windows.h>

#include "cli/console.h"

namespace velstro::cli {

namespace {

// One event for the life of the process: the console runs the handler on a
// thread of its own at any moment, even while a catcher is being taken down,
// so the event is never closed under it.
HANDLE InterruptEvent() {
    static const HANDLE event = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return event;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            ::SetEvent(InterruptEvent());
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

struct SignalCatcher::State {};

SignalCatcher::SignalCatcher() : state_(std::make_unique<State>()) {
    // An interrupt of an earlier job is no interrupt of this one.
    (void)::ResetEvent(InterruptEvent());
    (void)::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

SignalCatcher::~SignalCatcher() {
    (void)::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

bool SignalCatcher::Wait(int timeoutMs) {
    return ::WaitForSingleObject(InterruptEvent(), static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}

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
