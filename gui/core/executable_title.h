#pragma once

#include <string>

namespace velstro::gui {

// The running executable's file name without folder and extension; the
// application's title when none is given.
std::string ExecutableTitle();

}  // namespace velstro::gui
