#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/core/dialog_model.h"
#include "gui/core/resources.h"
#include "gui/core/ui_dispatcher.h"

// The seam between the dialog framework and a windowing system. A backend
// (GTK, Win32, or the scripted one of the tests) makes windows from
// templates and runs the modal loops; everything above it is written once.
// Unless said otherwise, every call is made on the UI thread.

namespace velstro::gui {

enum class BoxIcon { kWarning, kInformation };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned type = 0;  // MB_ flags

    // Errors carry the warning sign, the success texts the information
    // sign; no icon flag means the warning.
    BoxIcon Icon() const {
        constexpr unsigned kIconMask = 0x00f0, kIconInformation = 0x0040;  // MB_ICON...
        return (type & kIconMask) == kIconInformation ? BoxIcon::kInformation : BoxIcon::kWarning;
    }
};

struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
};

struct FileDialogRequest {
    std::vector<FileFilter> filters;
    std::string defaultExtension;
    std::string fileName;
    unsigned flags = 0;       // OFN_ flags of the program's own
    unsigned recordSize = 0;  // the open-file-name record size asked for; 0: the newest
};

class Backend {
  public:
    // The lambda runs later, on a post: never during construction.
    Backend() : dispatcher_([this] { WakeUiThread(); }) {}
    virtual ~Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // The window of the model's template, showing the model.
    virtual std::unique_ptr<DialogPeer> CreateDialogWindow(DialogModel& model) = 0;

    // Shows a box modally over the open dialogs; returns the button's id.
    virtual int RunMessageBox(const MessageBoxRequest& request) = 0;
    // Shows a box without holding the UI thread: the dialogs stay live.
    // done gets the button's id once the user has dismissed the box.
    virtual void ShowMessageBox(const MessageBoxRequest& request,
                                std::function<void(int)> done) = 0;

    // The full path of the chosen file, or nothing when cancelled.
    virtual std::optional<std::string> RunFileDialog(const FileDialogRequest& request) = 0;

    // Starts a detached thread running body at the program's own priority,
    // whatever is asked for; nobody waits for it. False when none could
    // start. The tests' backend only records the start.
    virtual bool StartWorker(std::function<void()> body, int priority);

    // Ends every running modal loop; later ones end at once.
    virtual void EndAllModalLoops() = 0;

    // Brings the boxes that workers wait on (ShowMessageBox) to the front.
    virtual void RaiseWorkerBoxes() {}

    // Calls ready on the UI thread, from every modal loop, whenever the
    // descriptor can be read, for as long as the backend lives. Where the
    // windowing system cannot wait on descriptors this does nothing.
    virtual void WatchDescriptor(int /*descriptor*/, std::function<void()> /*ready*/) {}

    // Registers the system's common control classes where the windowing
    // system has such a step.
    virtual void RegisterCommonControls() {}

    // A system metric (SM_ index), in pixels.
    virtual int SystemMetric(int index) const = 0;

    // Any thread: the UI thread then runs Dispatcher().RunPosted() soon.
    // cppcheck-suppress pureVirtualCall ; called by the dispatcher, after construction
    virtual void WakeUiThread() = 0;

    UiDispatcher& Dispatcher() { return dispatcher_; }

  private:
    UiDispatcher dispatcher_;
};

}  // namespace velstro::gui
