#pragma once

#include <cstdint>
#include <vector>

#include "gui/core/resources.h"

// A dialog template as the Win32 dialog manager reads it from memory: an
// extended template (DLGTEMPLATEEX) followed by one DLGITEMTEMPLATEEX per
// control, texts in UTF-16, every item on a four-byte boundary. Portable
// code, so the layout can be checked on any platform.

namespace velstro::gui::win32 {

inline constexpr std::uint32_t kDialogSetFont = 0x0040;  // DS_SETFONT

// Class atoms of the dialog manager's predefined controls.
inline constexpr std::uint16_t kAtomButton = 0x0080;
inline constexpr std::uint16_t kAtomEdit = 0x0081;
inline constexpr std::uint16_t kAtomStatic = 0x0082;
inline constexpr std::uint16_t kAtomComboBox = 0x0085;
inline constexpr char16_t kProgressClass[] = u"msctls_progress32";

// The template in 16-bit words; the vector's storage is aligned for the
// dialog manager. style replaces the template's own window style.
std::vector<std::uint16_t> BuildDialogTemplate(const DialogTemplate& dialog, std::uint32_t style);

}  // namespace velstro::gui::win32
