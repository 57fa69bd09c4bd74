#pragma once

// The few value types and constants of the dialog framework's API, in
// velstro::gui like every type of the layer.
//
// <windows.h> defines several of the layer's names as macros (IDOK, MB_OK,
// SendMessage, ...), which no namespace shields. A Windows file that uses the
// layer includes gui/win32/windows_api.h instead: it takes those macros away,
// and gui/win32/api_values.cpp checks that the layer's values are the
// system's.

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
