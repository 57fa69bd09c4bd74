#pragma once

#include <string>

namespace velstro::platform {

// How a message is shown: kWarning for errors (OK button, exclamation icon),
// kInformation for the success messages.
enum class MessageKind { kWarning, kInformation };

}  // namespace velstro::platform
