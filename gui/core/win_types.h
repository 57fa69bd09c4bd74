#pragma once

// The few value types and constants of the dialog framework's API, in
// velstro::gui like every type of the layer.
//
// <windows.h> defines some of the layer's names as macros, which no
// namespace shields: a file that includes <windows.h> cannot include the
// headers that declare them. They are, by header:
//   win_types.h   IDOK IDCANCEL IDABORT SC_CLOSE WM_ICONERASEBKGND SM_CXICON
//                 SM_CYICON ICON_BIG ICON_SMALL
//   wnd.h         MF_STRING MF_SEPARATOR, and the members AppendMenu
//                 GetWindowText SetWindowText SendMessage
//   controls.h    CB_ERR
//   file_dialog.h OFN_OVERWRITEPROMPT OFN_HIDEREADONLY OFN_NOCHANGEDIR
//   message_box.h MB_OK MB_ICONINFORMATION
//   thread.h      THREAD_PRIORITY_IDLE THREAD_PRIORITY_NORMAL
//   win_app.h     LoadString, and the member LoadIcon
// and every header that includes one of these (cmd_target.h, dialog.h,
// paint_dc.h, win_app.h). The Win32 backend includes only the macro-free
// ones: backend.h, dialog_model.h, resources.h, runtime.h and what they
// include.

#include <cstdint>

#include "gui/core/resources.h"

namespace velstro::gui {

using UINT = unsigned int;
using UINT_PTR = std::uintptr_t;
using LPARAM = std::intptr_t;
using WPARAM = std::uintptr_t;
using LRESULT = std::intptr_t;
// A paint context of the windowing system; 0 is none.
using HDC = std::uintptr_t;
// An icon is its resource; nullptr is no icon.
using HICON = const IconResource*;

// Standard commands and dialog end codes.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;        // a modal loop ended because the program ends
inline constexpr UINT ID_HELP = 0xE146;  // 57670

// System commands (the id's lowest four bits are the framework's own).
inline constexpr UINT SC_CLOSE = 0xF060;

// Messages a window sends itself.
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;

// System metrics: the size of a large icon.
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;

// Which icon SetIcon sets.
inline constexpr bool ICON_BIG = true;
inline constexpr bool ICON_SMALL = false;

}  // namespace velstro::gui
