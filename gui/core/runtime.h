#pragma once

#include <functional>

#include "gui/core/backend.h"

// The framework's process-wide state: the installed backend, the UI thread
// and the program's end.

namespace velstro::gui {

// Installs a backend for the lifetime of this object; the thread that
// constructs it becomes the UI thread.
class BackendInstallation {
  public:
    explicit BackendInstallation(Backend& backend);
    ~BackendInstallation();
    BackendInstallation(const BackendInstallation&) = delete;
    BackendInstallation& operator=(const BackendInstallation&) = delete;
};

Backend& CurrentBackend();
bool OnUiThread();

// Any thread: runs task on the UI thread.
void PostToUiThread(std::function<void()> task);

// UI thread: ends every modal loop, so that the main dialog's run returns,
// and remembers the exit code for main().
void EndProgram(int exitCode);
bool ProgramEnding();
int ProgramExitCode();

// Any thread: the program ends with exitCode, whichever way it ends, unless
// EndProgram has given its own first.
void SetExitCode(int exitCode);

}  // namespace velstro::gui
