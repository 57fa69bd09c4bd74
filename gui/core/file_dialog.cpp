#include "gui/core/file_dialog.h"

#include <filesystem>
#include <system_error>

#include "gui/core/runtime.h"

namespace velstro::gui {

namespace {

// Names are UTF-8 inside the program; the char8_t forms tell std::filesystem
// so. From a plain std::string, Windows builds would read the ANSI code page
// instead. On POSIX both forms keep the bytes as they are.
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

namespace {
char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool MatchesFilterPattern(std::string_view pattern, std::string_view name) {
    // Greedy matching with one point to go back to: the last '*' seen.
    std::size_t p = 0, n = 0;
    std::size_t starAt = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<std::string> ChooseFileToOpen(const std::vector<FileFilter>& filters) {
    std::optional<std::string> chosen = CurrentBackend().RunFileDialog(filters);
    if (!chosen) return chosen;
    // The folder stays the working directory, where the loader is looked
    // for; failure is not an error.
    std::error_code ignored;
    std::filesystem::current_path(PathOf(*chosen).parent_path(), ignored);
    return chosen;
}

std::string FileNameOf(const std::string& path) {
    return Utf8Of(PathOf(path).filename());
}

}  // namespace velstro::gui
