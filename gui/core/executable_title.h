#pragma once

#include <string>

// The running executable's file name without folder and extension; the
// application's title when none is given.
std::string ExecutableTitle();
