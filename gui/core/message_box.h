#pragma once

#include <cstdint>
#include <string>

#include "gui/core/backend.h"

namespace velstro::gui {

// The running executable's file name without folder and extension: the
// caption of every box.
std::string ExecutableTitle();

// Shows text in a box with an OK button, captioned with the program's name,
// and returns when the user has dismissed it. May be called from any
// thread: on the UI thread the box is modal over the open dialogs; from
// another thread the UI thread shows it and only the calling thread waits,
// so the dialogs stay live. A box that can no longer be shown (the program
// is ending) holds its caller until the program has ended.
void ShowMessage(const std::string& text, BoxIcon icon = BoxIcon::kWarning);

// Any thread: whether a box is open that a worker started before worker
// `number` (StartWorker's order) waits on: such a worker holds the engine,
// and a later job waits for it.
bool WorkerBoxOpenBefore(std::uint64_t number);

// UI thread: brings the boxes that workers wait on to the front.
void BringWorkerBoxesToFront();

}  // namespace velstro::gui
