#pragma once

#include <cstdint>
#include <string>

#include "gui/core/win_types.h"

namespace velstro::gui {

// Message boxes with the application's title as caption.

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;

// Shows text in a box with an OK button and returns when the user has
// dismissed it. May be called from any thread: on the UI thread the box is
// modal over the open dialogs; from another thread the UI thread shows it
// and only the calling thread waits, so the dialogs stay live. A box that
// can no longer be shown (the program is ending) holds its caller until the
// program has ended.
int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);

// Whether a box is open that a worker started before worker `number`
// (AfxBeginThread's order) waits on: such a worker holds the engine, and a
// later job waits for it.
bool WorkerBoxOpenBefore(std::uint64_t number);

// Brings the boxes that workers wait on to the front.
void BringWorkerBoxesToFront();

}  // namespace velstro::gui
