/*
 * Gets this process's module path in UTF-16 and returns its stem as UTF-8 bytes.
 */
#include <windows.h>

#include <filesystem>
#include <string>

#include "gui/core/executable_title.h"

namespace velstro::gui {

std::string ExecutableTitle() {
    std::wstring path(32768, L'\0');
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // Zero means failure and a full buffer means truncation; both give an empty title.
    if (length == 0 || length >= path.size()) return {};
    path.resize(length);
    // UTF-8, as every text inside the program.
    const std::u8string stem = std::filesystem::path(path).stem().u8string();
    return std::string(stem.begin(), stem.end());
}

}  // namespace velstro::gui
