#pragma once

#include <memory>

#include "gui/core/backend.h"

namespace velstro::gui {

// The backend of the windowing system this build is for; the build links
// the one library that defines it. Takes the toolkit's own command-line
// options out of argc and argv. nullptr when no display can be opened.
std::unique_ptr<Backend> CreateNativeBackend(int& argc, char**& argv);

}  // namespace velstro::gui
