#include "gui/core/executable_title.h"

#include "platform/child_process.h"

namespace velstro::gui {

std::string ExecutableTitle() {
    // Both separators: the same rule serves a Windows path.
    const std::string path = platform::OwnExecutable();
    const auto slash = path.find_last_of("/\\");
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = title.rfind('.');
    if (dot != std::string::npos && dot > 0) title.resize(dot);
    return title;
}

}  // namespace velstro::gui
