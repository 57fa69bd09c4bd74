#pragma once

#include <memory>

#include "engine/upload_job.h"

// Connects the desktop program's upload jobs to the dialogs.

namespace velstro::ui {

// Sets the services every job of the desktop program is made with: the real
// port and clock, and an end of the program that the UI thread carries out.
// Call on the UI thread, with a backend installed, before any worker starts.
void InstallGuiServices();

// Those services: one slot for the program, which a test may change between
// jobs (never while a worker runs).
engine::JobServices& GuiJobServices();

// Shows a job's messages as message boxes on the UI thread; the calling
// worker waits until the user has dismissed them. "Port Open Error" also
// goes to standard error with its reason and makes the exit code 1, however
// the program then ends.
std::shared_ptr<engine::JobObserver> GuiJobObserver();

// A job with the services and the observer above.
std::shared_ptr<engine::UploadJob> MakeGuiJob(engine::JobRequest request);

// The job made last, while a dialog or its worker still holds it; null
// otherwise. What the tests look at to see what a dialog handed over.
std::shared_ptr<engine::UploadJob> LastGuiJob();

}  // namespace velstro::ui
