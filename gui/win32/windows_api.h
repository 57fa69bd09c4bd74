#pragma once

// <windows.h> as the Win32 backend uses it: without the rarely used parts
// and without the min and max macros. Code here calls the system's wide
// functions by their full names (SendMessageW, ...).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After <windows.h>.
#include <commctrl.h>
#include <commdlg.h>
