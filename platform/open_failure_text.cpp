/*
 * Builds the detail text for a line-setting refusal.
 */
#include "platform/open_failure_text.h"

namespace velstro::platform {

std::string LineRefusal(const std::string& why) {
    return "the driver did not accept 38400 bit/s 8N1 (" + why + ")";
}

}  // namespace velstro::platform
