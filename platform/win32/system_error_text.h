#pragma once

#include <windows.h>

#include <string>

namespace velstro::platform {

// The system's own words for a Win32 error code, without the trailing line
// break, or "error N" when it has none.
std::string SystemErrorText(DWORD error);

}  // namespace velstro::platform
