#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/dialog.h"
#include "gui/core/resources.h"
#include "gui/core/ui_dispatcher.h"

// The seam between the dialog framework and a windowing system. A backend
// (GTK, Win32, or the scripted one of the tests) makes windows from
// templates and runs the modal loops; everything above it is written once.
// Unless said otherwise, every call is made on the UI thread.

namespace velstro::gui {

// Errors carry the warning sign, the success texts the information sign.
enum class BoxIcon { kWarning, kInformation };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    BoxIcon icon = BoxIcon::kWarning;
};

// One entry of the file dialog's type list: "BinaryData(*.bin,*.BIN)" with
// its patterns.
struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
};

class Backend {
  public:
    // The lambda runs later, on a post: never during construction.
    Backend() : dispatcher_([this] { WakeUiThread(); }) {}
    virtual ~Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // The window of the dialog's template, showing its state.
    virtual std::unique_ptr<DialogWindow> CreateDialogWindow(Dialog& dialog) = 0;

    // Shows a box modally over the open dialogs; returns once it is dismissed.
    virtual void RunMessageBox(const MessageBoxRequest& request) = 0;
    // Shows a box without holding the UI thread: the dialogs stay live.
    // done runs on the UI thread once the user has dismissed the box.
    virtual void ShowMessageBox(const MessageBoxRequest& request, std::function<void()> done) = 0;

    // The full path of the chosen file, or nothing when cancelled.
    virtual std::optional<std::string> RunFileDialog(const std::vector<FileFilter>& filters) = 0;

    // Starts a detached thread running body at the program's own priority;
    // nobody waits for it. False when none could start. The tests' backend
    // only records the start.
    virtual bool StartWorker(std::function<void()> body);

    // Ends every running modal loop; later ones end at once.
    virtual void EndAllModalLoops() = 0;

    // Brings the boxes that workers wait on (ShowMessageBox) to the front.
    virtual void RaiseWorkerBoxes() {}

    // Calls ready on the UI thread, from every modal loop, whenever the
    // descriptor can be read, for as long as the backend lives. Where the
    // windowing system cannot wait on descriptors this does nothing.
    virtual void WatchDescriptor(int /*descriptor*/, std::function<void()> /*ready*/) {}

    // Any thread: the UI thread then runs Dispatcher().RunPosted() soon.
    // cppcheck-suppress pureVirtualCall ; called by the dispatcher, after construction
    virtual void WakeUiThread() = 0;

    UiDispatcher& Dispatcher() { return dispatcher_; }

  private:
    UiDispatcher dispatcher_;
};

// The windowing system this build is for; the build links the one library
// that defines these.

// Takes the toolkit's own command-line options (GTK's --display, --class,
// --name, ...) out of argc and argv, leaving the program's; opens no
// display. Returns what was wrong with such an option, or an empty text.
std::string TakeToolkitOptions(int& argc, char**& argv);

// The toolkit's line about its options for the program's --help; empty
// where the program takes none of the toolkit's.
std::string_view ToolkitOptionsNote();

// The backend, after TakeToolkitOptions; nullptr when no display can be
// opened.
std::unique_ptr<Backend> CreateNativeBackend(int& argc, char**& argv);

}  // namespace velstro::gui
