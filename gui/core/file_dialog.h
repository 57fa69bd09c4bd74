#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/win_types.h"

namespace velstro::gui {

class CWnd;

inline constexpr UINT OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr UINT OFN_HIDEREADONLY = 0x00000004;
inline constexpr UINT OFN_NOCHANGEDIR = 0x00000008;

// The file-open dialog; the framework has no save dialog. Unless OFN_NOCHANGEDIR is given, choosing
// a file makes its folder the process's working directory, so that names
// without a folder are then looked for beside it.
class CFileDialog {
  public:
    // filter: pairs of "shown name|pattern;pattern" separated by '|' and
    // ended by "||".
    explicit CFileDialog(bool openFileDialog, const char* defaultExtension = nullptr,
                         const char* fileName = nullptr,
                         UINT flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         const char* filter = nullptr, CWnd* parentWnd = nullptr,
                         UINT structSize = 0);

    // IDOK when a file was chosen, else IDCANCEL.
    int DoModal();
    // The chosen file's full path, and its name without folder.
    std::string GetPathName() const { return path_; }
    std::string GetFileName() const;

  private:
    FileDialogRequest request_;
    UINT flags_;
    std::string path_;
};

// Splits a filter text of the form "Name|*.a;*.b|Other|*.c||".
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

// Whether a file's name (bytes, in whatever encoding the system gave it)
// matches a filter pattern: '*' stands for any run of bytes, '?' for one,
// and letters match in either case, as the file dialogs of the platform
// the program comes from match them.
bool MatchesFilterPattern(std::string_view pattern, std::string_view name);

}  // namespace velstro::gui
