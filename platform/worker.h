#pragma once

#include <functional>

namespace velstro::platform {

// Starts a detached thread that runs body at the lowest priority that is still
// scheduled fairly (nice 19 for that thread alone on Linux). Nobody joins it.
// Returns false when no thread could be started.
bool StartIdleWorker(std::function<void()> body);

}  // namespace velstro::platform
