/*
 * Small text helpers: trailing spaces trimmed, a number printed with %g, and a path's last part
 * after either kind of slash.
 */
#include "cli/plain_text.h"

#include <cstdio>

namespace velstro::cli {

std::string TrimmedRight(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

std::string ShortNumber(double number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", number);
    return buffer;
}

std::string BaseName(std::string_view path) {
    // A path with no slash is returned whole.
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace velstro::cli
