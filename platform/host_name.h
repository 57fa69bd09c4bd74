#pragma once

#include <string>

namespace velstro::platform {

// This machine's name as the system gives it (gethostname on POSIX, the
// computer's DNS host name on Windows), in UTF-8; empty when it cannot
// tell. Any thread.
std::string HostName();

}  // namespace velstro::platform
