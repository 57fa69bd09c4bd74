/*
 * Holds the framework's process-wide state in atomics. Constructing BackendInstallation records
 * the UI thread and resets the end and the exit code. EndProgram then freezes the code for main().
 */
#include "gui/core/runtime.h"

#include <atomic>
#include <thread>
#include <utility>

namespace velstro::gui {

namespace {
// The exit code is set on the UI thread, and by a worker that failed.
std::atomic<Backend*> g_backend{nullptr};
std::thread::id g_uiThread;
std::atomic<bool> g_ending{false};
std::atomic<int> g_exitCode{0};
}  // namespace

BackendInstallation::BackendInstallation(Backend& backend) {
    g_uiThread = std::this_thread::get_id();
    g_ending = false;
    g_exitCode = 0;
    g_backend.store(&backend);
}

BackendInstallation::~BackendInstallation() {
    g_backend.store(nullptr);
}

Backend& CurrentBackend() {
    // Requires an installed backend.
    return *g_backend.load();
}

bool OnUiThread() {
    return std::this_thread::get_id() == g_uiThread;
}

void PostToUiThread(std::function<void()> task) {
    CurrentBackend().Dispatcher().Post(std::move(task));
}

void EndProgram(int exitCode) {
    // This must come before g_ending is set, or SetExitCode would discard this code.
    SetExitCode(exitCode);
    g_ending = true;
    CurrentBackend().EndAllModalLoops();
}

bool ProgramEnding() {
    return g_ending;
}

int ProgramExitCode() {
    return g_exitCode;
}

void SetExitCode(int exitCode) {
    // After EndProgram, later codes from workers are ignored.
    if (!g_ending) g_exitCode = exitCode;
}

}  // namespace velstro::gui
