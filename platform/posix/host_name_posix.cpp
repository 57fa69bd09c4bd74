#include <unistd.h>

#include <array>

#include "platform/host_name.h"

namespace velstro::platform {

std::string HostName() {
    std::array<char, 256> name{};
    // A name that fills the buffer may be cut short without its end.
    if (::gethostname(name.data(), name.size() - 1) != 0) return {};
    return name.data();
}

}  // namespace velstro::platform
