#pragma once

#include "gui/core/resources.h"

namespace velstro::res {

// Dialog templates 100, 102 and 129, string 101 and icon 128.
const gui::ResourceSet& ProgramResources();

}  // namespace velstro::res
