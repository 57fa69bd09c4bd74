#pragma once

// Connects the upload engine's operating-system services to the dialogs.

namespace velstro::gui {

// Installs the services of the desktop program: the real port and clock,
// messages shown as message boxes by the UI thread (the calling worker
// waits until the user has dismissed them), and an end of the program that
// the UI thread carries out. Call on the UI thread, with a backend
// installed, before any worker starts.
void InstallGuiServices();

// Starts a worker the way the desktop program does: idle priority when
// asked for (THREAD_PRIORITY_IDLE or lower), else a plain detached thread.
bool StartPlatformWorker(unsigned int (*proc)(void*), void* param, int priority);

}  // namespace velstro::gui
