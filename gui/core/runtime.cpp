#include "gui/core/runtime.h"

#include <atomic>
#include <thread>
#include <utility>

namespace velstro::gui {

namespace {
struct Runtime {
    std::atomic<Backend*> backend{nullptr};
    std::thread::id uiThread;
    // Set on the UI thread; the exit code also by a worker that failed.
    std::atomic<bool> ending{false};
    std::atomic<int> exitCode{0};
};

Runtime& State() {
    static Runtime runtime;
    return runtime;
}
}  // namespace

BackendInstallation::BackendInstallation(Backend& backend) {
    Runtime& state = State();
    state.uiThread = std::this_thread::get_id();
    state.ending = false;
    state.exitCode = 0;
    state.backend.store(&backend);
}

BackendInstallation::~BackendInstallation() {
    State().backend.store(nullptr);
}

Backend& CurrentBackend() {
    return *State().backend.load();
}

bool OnUiThread() {
    return std::this_thread::get_id() == State().uiThread;
}

void PostToUiThread(std::function<void()> task) {
    CurrentBackend().Dispatcher().Post(std::move(task));
}

void EndProgram(int exitCode) {
    Runtime& state = State();
    if (!state.ending) state.exitCode = exitCode;
    state.ending = true;
    CurrentBackend().EndAllModalLoops();
}

bool ProgramEnding() {
    return State().ending;
}

int ProgramExitCode() {
    return State().exitCode;
}

void SetExitCode(int exitCode) {
    Runtime& state = State();
    if (!state.ending) state.exitCode = exitCode;
}

}  // namespace velstro::gui
