/*
 * Reads the /proc/self/exe link and returns its file name without extension, or empty when
 * unreadable.
 */
#include <filesystem>
#include <system_error>

#include "gui/core/executable_title.h"

namespace velstro::gui {

std::string ExecutableTitle() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.stem().string();
}

}  // namespace velstro::gui
