/*
 * Recognises COM names: an exact check on "COM" plus a decimal number, and a form that first
 * upper-cases only the three letters.
 */
#include "platform/port_names.h"

namespace velstro::platform {

bool IsComName(const std::string& name, int* number) {
    // Rejects "COM0", "COM01" and any other leading zero.
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0 || name[3] == '0') return false;
    int n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        char c = name[i];
        // Checked before each digit is added, so at most six digits pass and n stays within int:
        // "COM1234567" is refused.
        if (c < '0' || c > '9' || n > 99999) return false;
        n = n * 10 + (c - '0');
    }
    if (number != nullptr) *number = n;
    return true;
}

bool IsComNameAnyCase(const std::string& name, int* number) {
    if (name.size() < 3) return false;
    std::string upper = name;
    for (std::size_t i = 0; i < 3; ++i) {
        if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    }
    return IsComName(upper, number);
}

}  // namespace velstro::platform
