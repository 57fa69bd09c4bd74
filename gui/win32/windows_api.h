#pragma once

// <windows.h> for the files that also see the dialog framework's API.
//
// The framework's API carries the names the program is written against
// (IDOK, MB_OK, SendMessage, ...), and <windows.h> defines several of them as
// macros, which no namespace shields. This header includes the system's
// headers once, keeps the system's values of those names under names of its
// own, and takes the macros away. Code here calls the system's wide functions
// by their full names (SendMessageW, ...), so nothing depends on the macros.
// Include it instead of <windows.h>, before any other system header.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After <windows.h>; included here so that a later include cannot bring the
// macros back.
#include <commctrl.h>
#include <commdlg.h>

namespace velstro::gui::win32::system {

// The system's values of the names that the framework defines too; the
// framework's must be the same (gui/win32/api_values.cpp checks them).
inline constexpr int kIdOk = IDOK;
inline constexpr int kIdCancel = IDCANCEL;
inline constexpr int kIdAbort = IDABORT;
inline constexpr unsigned kScClose = SC_CLOSE;
inline constexpr unsigned kWmIconEraseBkgnd = WM_ICONERASEBKGND;
inline constexpr int kSmCxIcon = SM_CXICON;
inline constexpr int kSmCyIcon = SM_CYICON;
inline constexpr int kIconBig = ICON_BIG;
inline constexpr int kIconSmall = ICON_SMALL;
inline constexpr unsigned kMfString = MF_STRING;
inline constexpr unsigned kMfSeparator = MF_SEPARATOR;
inline constexpr int kCbErr = CB_ERR;
inline constexpr unsigned kOfnOverwritePrompt = OFN_OVERWRITEPROMPT;
inline constexpr unsigned kOfnHideReadOnly = OFN_HIDEREADONLY;
inline constexpr unsigned kOfnNoChangeDir = OFN_NOCHANGEDIR;
inline constexpr unsigned kMbOk = MB_OK;
inline constexpr unsigned kMbIconInformation = MB_ICONINFORMATION;
inline constexpr int kThreadPriorityIdle = THREAD_PRIORITY_IDLE;
inline constexpr int kThreadPriorityNormal = THREAD_PRIORITY_NORMAL;

}  // namespace velstro::gui::win32::system

#undef IDOK
#undef IDCANCEL
#undef IDABORT
#undef SC_CLOSE
#undef WM_ICONERASEBKGND
#undef SM_CXICON
#undef SM_CYICON
#undef ICON_BIG
#undef ICON_SMALL
#undef MF_STRING
#undef MF_SEPARATOR
#undef CB_ERR
#undef OFN_OVERWRITEPROMPT
#undef OFN_HIDEREADONLY
#undef OFN_NOCHANGEDIR
#undef MB_OK
#undef MB_ICONINFORMATION
#undef THREAD_PRIORITY_IDLE
#undef THREAD_PRIORITY_NORMAL
// Functions with a narrow and a wide form, named by the framework's members.
#undef AppendMenu
#undef GetWindowText
#undef SetWindowText
#undef SendMessage
#undef LoadString
#undef LoadIcon
