#include "platform/process_start.h"

namespace velstro::platform {

// Windows hands out handles, not the lowest free number, so a port can
// never become standard output, and a closed pipe is a failed write, not a
// signal: nothing to do.
void PrepareProcess() {}

}  // namespace velstro::platform
