#pragma once

#include <string>

#include "platform/port_names.h"

namespace velstro::platform {

// Windows reads COM names in any case ("com10" is COM10). True for a COM
// name in any case, with its number, as IsComName is for upper case.
inline bool IsComNameAnyCase(const std::string& name, int* number = nullptr) {
    if (name.size() < 3) return false;
    std::string upper = name;
    for (std::size_t i = 0; i < 3; ++i) {
        if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    }
    return IsComName(upper, number);
}

}  // namespace velstro::platform
