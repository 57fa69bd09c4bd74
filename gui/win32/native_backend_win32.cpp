/*
 * Creates the Win32 backend; this platform ignores the command-line arguments.
 */
#include "gui/core/native_backend.h"
#include "gui/win32/win32_backend.h"

namespace velstro::gui {

std::unique_ptr<Backend> CreateNativeBackend(int& /*argc*/, char**& /*argv*/) {
    return std::make_unique<win32::Win32Backend>();
}

}  // namespace velstro::gui
