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

std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (auto bar = filter.find('|'); bar != std::string::npos; bar = filter.find('|', start)) {
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    if (start < filter.size()) parts.push_back(filter.substr(start));

    std::vector<FileFilter> filters;
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) {
        FileFilter entry{parts[i], {}};
        std::string::size_type from = 0;
        const std::string& patterns = parts[i + 1];
        while (from <= patterns.size()) {
            auto semicolon = patterns.find(';', from);
            if (semicolon == std::string::npos) semicolon = patterns.size();
            if (semicolon > from) entry.patterns.push_back(patterns.substr(from, semicolon - from));
            from = semicolon + 1;
        }
        // A name without patterns would list nothing.
        if (!entry.patterns.empty()) filters.push_back(std::move(entry));
    }
    return filters;
}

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

CFileDialog::CFileDialog(bool /*openFileDialog*/, const char* defaultExtension,
                         const char* fileName, UINT flags, const char* filter, CWnd* /*parentWnd*/,
                         UINT structSize)
    : flags_(flags) {
    request_.flags = flags;
    request_.recordSize = structSize;
    if (defaultExtension != nullptr) request_.defaultExtension = defaultExtension;
    if (fileName != nullptr) request_.fileName = fileName;
    if (filter != nullptr) request_.filters = ParseFileFilter(filter);
}

int CFileDialog::DoModal() {
    std::optional<std::string> chosen = CurrentBackend().RunFileDialog(request_);
    if (!chosen) return IDCANCEL;
    path_ = *chosen;
    if ((flags_ & OFN_NOCHANGEDIR) == 0) {
        // The folder stays the working directory, as the dialogs of the
        // platform this program comes from leave it; failure is not an error.
        std::error_code ignored;
        std::filesystem::current_path(PathOf(path_).parent_path(), ignored);
    }
    return IDOK;
}

std::string CFileDialog::GetFileName() const {
    return Utf8Of(PathOf(path_).filename());
}

}  // namespace velstro::gui
