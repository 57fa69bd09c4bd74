#include <windows.h>

#include <atomic>

#include "platform/stdin_watch.h"
#include "platform/win32/unique_handle.h"

namespace velstro::platform {

namespace {

// As the console's close box is reported (see EndSignals).
constexpr int kSigHup = 1;

}  // namespace

struct StdinWatch::State {
    EndSignals* signals = nullptr;
    std::atomic<bool> stopping{false};
    UniqueHandle thread;

    static DWORD WINAPI Watch(void* parameter) {
        auto* state = static_cast<State*>(parameter);
        unsigned char word = 0;
        DWORD got = 0;
        if (state->stopping.load()) return 0;
        const BOOL read = ::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &word, 1, &got, nullptr);
        // A read cancelled by the destructor is no request.
        if (state->stopping.load()) return 0;
        state->signals->Request(read && got == 1 && word != 0 ? word : kSigHup);
        return 0;
    }
};

StdinWatch::StdinWatch(EndSignals& signals) : state_(std::make_unique<State>()) {
    state_->signals = &signals;
    state_->thread.reset(::CreateThread(nullptr, 0, &State::Watch, state_.get(), 0, nullptr));
}

StdinWatch::~StdinWatch() {
    if (!state_->thread.valid()) return;
    state_->stopping.store(true);
    // A cancel that comes before the thread reaches its read does nothing:
    // ask again until the thread has gone.
    do {
        (void)::CancelSynchronousIo(state_->thread.get());
    } while (::WaitForSingleObject(state_->thread.get(), 20) == WAIT_TIMEOUT);
}

}  // namespace velstro::platform
