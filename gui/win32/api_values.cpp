// The framework's constants are handed to the system as they are (the file
// dialog's flags, a box's type, a thread's priority, ...): each must have the
// system's value. This file includes both, which windows_api.h allows.
#include "gui/core/cmd_target.h"
#include "gui/core/controls.h"
#include "gui/core/dialog.h"
#include "gui/core/file_dialog.h"
#include "gui/core/message_box.h"
#include "gui/core/paint_dc.h"
#include "gui/core/thread.h"
#include "gui/core/win_app.h"
#include "gui/core/win_types.h"
#include "gui/core/wnd.h"
#include "gui/win32/windows_api.h"

namespace velstro::gui::win32 {

static_assert(gui::IDOK == system::kIdOk);
static_assert(gui::IDCANCEL == system::kIdCancel);
static_assert(gui::IDABORT == system::kIdAbort);
static_assert(gui::SC_CLOSE == system::kScClose);
static_assert(gui::WM_ICONERASEBKGND == system::kWmIconEraseBkgnd);
static_assert(gui::SM_CXICON == system::kSmCxIcon);
static_assert(gui::SM_CYICON == system::kSmCyIcon);
static_assert(static_cast<int>(gui::ICON_BIG) == system::kIconBig);
static_assert(static_cast<int>(gui::ICON_SMALL) == system::kIconSmall);
static_assert(gui::MF_STRING == system::kMfString);
static_assert(gui::MF_SEPARATOR == system::kMfSeparator);
static_assert(gui::CB_ERR == system::kCbErr);
static_assert(gui::OFN_OVERWRITEPROMPT == system::kOfnOverwritePrompt);
static_assert(gui::OFN_HIDEREADONLY == system::kOfnHideReadOnly);
static_assert(gui::OFN_NOCHANGEDIR == system::kOfnNoChangeDir);
static_assert(gui::MB_OK == system::kMbOk);
static_assert(gui::MB_ICONINFORMATION == system::kMbIconInformation);
static_assert(gui::THREAD_PRIORITY_IDLE == system::kThreadPriorityIdle);
static_assert(gui::THREAD_PRIORITY_NORMAL == system::kThreadPriorityNormal);

}  // namespace velstro::gui::win32
