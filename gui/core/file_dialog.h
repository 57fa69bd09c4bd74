#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/backend.h"

namespace velstro::gui {

// UI thread: the file-open dialog, listing the files of the first filter
// first. Returns the chosen file's full path, nothing when cancelled.
// Choosing a file makes its folder the process's working directory, so that
// names without a folder are then looked for beside it.
std::optional<std::string> ChooseFileToOpen(const std::vector<FileFilter>& filters);

// A path's last part, the file's name without its folder.
std::string FileNameOf(const std::string& path);

// Whether a file's name (bytes, in whatever encoding the system gave it)
// matches a filter pattern: '*' stands for any run of bytes, '?' for one,
// and letters match in either case, as the Windows file dialog matches them.
bool MatchesFilterPattern(std::string_view pattern, std::string_view name);

}  // namespace velstro::gui
