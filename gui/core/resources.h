#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The program's resources as data: dialog templates, strings and icons, the
// way a resource script describes them. res/ holds the program's own; the
// framework reads them through the installed ResourceSet.

namespace velstro::gui {

// Window styles that the framework reads from a template.
inline constexpr std::uint32_t kStyleSysMenu = 0x00080000;  // WS_SYSMENU
inline constexpr std::uint32_t kStyleTabStop = 0x00010000;  // WS_TABSTOP
// The same bits on a dialog's own window: its minimise and maximise boxes.
inline constexpr std::uint32_t kStyleMinimizeBox = 0x00020000;  // WS_MINIMIZEBOX
inline constexpr std::uint32_t kStyleMaximizeBox = 0x00010000;  // WS_MAXIMIZEBOX
inline constexpr std::uint32_t kExStyleAppWindow = 0x00040000;  // WS_EX_APPWINDOW
// Control styles (low 16 bits, meaning depends on the class).
inline constexpr std::uint32_t kButtonDefault = 0x0001;   // BS_DEFPUSHBUTTON
inline constexpr std::uint32_t kStaticTypeMask = 0x001f;  // SS_TYPEMASK
inline constexpr std::uint32_t kStaticCenter = 0x0001;    // SS_CENTER
inline constexpr std::uint32_t kStaticNoPrefix = 0x0080;  // SS_NOPREFIX

// What a control is; the class names of a resource script map onto these.
enum class ControlKind { kPushButton, kEdit, kStatic, kIcon, kComboBox, kProgressBar };

// The standard buttons: OK, which Enter presses unless another button is
// the default, and Cancel, which Esc and the close box press too.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
// What a dialog's run returns when the program ends under it.
inline constexpr int kIdAbort = 3;

// Id of controls that nobody addresses (IDC_STATIC).
inline constexpr int kNoControlId = -1;

// Positions and sizes are in dialog units of the template's font.
struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string_view text;  // UTF-8; for kIcon the icon's id in decimal
    int x, y, cx, cy;
    std::uint32_t style;
};

struct DialogTemplate {
    int id;
    std::string_view caption;
    int x, y, cx, cy;
    std::string_view fontFace;
    int pointSize;
    std::uint32_t style;
    std::uint32_t exStyle;
    std::span<const ControlTemplate> controls;
};

struct StringResource {
    int id;
    std::string_view text;
};

// One picture of an icon: a PNG of size x size pixels.
struct IconImage {
    int size;
    std::span<const std::uint8_t> png;
};

struct IconResource {
    int id;
    std::span<const IconImage> images;
};

struct ResourceSet {
    std::span<const DialogTemplate> dialogs;
    std::span<const StringResource> strings;
    std::span<const IconResource> icons;
};

// Installs the program's resources; the set must outlive every dialog.
void InstallResources(const ResourceSet& resources);

const DialogTemplate* FindDialogTemplate(int id);
const IconResource* FindIcon(int id);
// The string, or an empty text when the id has none.
std::string FindString(int id);

// The control that Enter presses: the template's default push button, else
// OK, as a dialog manager does when no button is marked default.
int DefaultCommandId(const DialogTemplate& dialog);

}  // namespace velstro::gui
