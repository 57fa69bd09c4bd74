#include <windows.h>

#include <atomic>

#include "platform/end_signals.h"

namespace velstro::platform {

namespace {

constexpr int kSigHup = 1;
constexpr int kSigInt = 2;
constexpr int kSigQuit = 3;

// One event for the life of the process: the console runs the handler on a
// thread of its own at any moment, even while an EndSignals is being taken
// down, so the event is never closed under it.
HANDLE RequestEvent() {
    static const HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return event;
}

std::atomic<int> g_request{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    int signal = 0;
    switch (event) {
        case CTRL_C_EVENT:
            signal = kSigInt;
            break;
        case CTRL_BREAK_EVENT:
            signal = kSigQuit;
            break;
        case CTRL_CLOSE_EVENT:
            signal = kSigHup;
            break;
        default:
            return FALSE;
    }
    g_request.store(signal);
    ::SetEvent(RequestEvent());
    return TRUE;
}

}  // namespace

struct EndSignals::State {};

EndSignals::EndSignals() : state_(std::make_unique<State>()) {
    // A request of an earlier job is no request of this one.
    g_request.store(0);
    (void)::ResetEvent(RequestEvent());
    (void)::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

EndSignals::~EndSignals() {
    (void)::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

int EndSignals::Wait(int timeoutMs, int /*alsoFd*/) {
    return Wait(timeoutMs);
}

int EndSignals::Wait(int timeoutMs) {
    if (::WaitForSingleObject(RequestEvent(), static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
        return 0;
    }
    return g_request.exchange(0);
}

int EndSignals::Descriptor() const {
    return -1;
}

void EndSignals::Wake() {
    ::SetEvent(RequestEvent());
}

void EndSignals::Request(int signal) {
    g_request.store(signal);
    ::SetEvent(RequestEvent());
}

}  // namespace velstro::platform
