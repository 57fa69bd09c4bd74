#pragma once

// Connects the upload engine's operating-system services to the dialogs.

namespace velstro::ui {

// Installs the services of the desktop program: the real port and clock,
// messages shown as message boxes by the UI thread (the calling worker
// waits until the user has dismissed them), and an end of the program that
// the UI thread carries out. Call on the UI thread, with a backend
// installed, before any worker starts.
void InstallGuiServices();

}  // namespace velstro::ui
