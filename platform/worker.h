#pragma once

#include <functional>

namespace velstro::platform {

// Starts a detached thread that runs body at the program's own priority:
// a job's waits block in the kernel, so it costs nothing while it waits, and
// a busy machine must not starve it past the device's time limits. Nobody
// joins it. Returns false when no thread could be started.
bool StartWorker(std::function<void()> body);

}  // namespace velstro::platform
