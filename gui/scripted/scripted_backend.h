#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/core/backend.h"
#include "gui/scripted/script_step.h"
#include "gui/scripted/scripted_dialog.h"
#include "platform/mutex.h"

namespace velstro::gui::scripted {

struct ShownBox {
    std::string text;
    std::string caption;
    BoxIcon icon;
    bool modal;  // shown by a call on the UI thread
};

// A backend for tests: the test queues user actions before it opens a
// dialog, and the innermost modal loop consumes them in order. Whatever
// does not fit (a click in a box, a script that runs out while a dialog is
// open) is a fault: reported through onFault, and every loop then ends.
class ScriptedBackend : public Backend {
  public:
    using Kind = ScriptStep::Kind;

    // --- The script ---
    ScriptedBackend& Click(int id) { return Queue(Kind::kClick, id); }
    ScriptedBackend& PressEnter() { return Queue(Kind::kEnter); }
    ScriptedBackend& PressEscape() { return Queue(Kind::kEscape); }
    ScriptedBackend& CloseBox() { return Queue(Kind::kCloseBox); }
    ScriptedBackend& Type(int id, std::string text) {
        return Queue(Kind::kType, id, std::move(text));
    }
    ScriptedBackend& Select(int id, std::string text) {
        return Queue(Kind::kSelect, id, std::move(text));
    }
    ScriptedBackend& Tick(int times = 1);
    ScriptedBackend& ChooseSystemMenu(unsigned command) {
        return Queue(Kind::kSystemMenu, static_cast<int>(command));
    }
    ScriptedBackend& DismissBox() { return Queue(Kind::kDismissBox); }
    ScriptedBackend& DismissWorkerBox() { return Queue(Kind::kDismissWorkerBox); }
    ScriptedBackend& ChooseFile(std::string path) {
        return Queue(Kind::kChooseFile, 0, std::move(path));
    }
    ScriptedBackend& CancelFileDialog() { return Queue(Kind::kCancelFile); }
    ScriptedBackend& AwaitPosted() { return Queue(Kind::kAwaitPosted); }
    ScriptedBackend& Inspect(std::function<void()> look) {
        return Queue(Kind::kInspect, 0, {}, std::move(look));
    }
    bool ScriptDone() const { return script_.empty(); }

    // --- What happened ---
    std::function<void(const std::string&)> onFault;
    const std::vector<ShownBox>& Boxes() const { return boxes_; }
    // The filters of each file dialog shown.
    const std::vector<std::vector<FileFilter>>& FileDialogs() const { return fileDialogs_; }
    // The bodies of the workers started; none has run.
    const std::vector<std::function<void()>>& Workers() const { return workers_; }
    const std::vector<int>& DialogsOpened() const { return dialogsOpened_; }
    // The innermost open dialog, or nullptr.
    ScriptedDialog* TopDialog() const { return open_.empty() ? nullptr : open_.back(); }
    int PendingWorkerBoxes() const { return static_cast<int>(workerBoxes_.size()); }

    // --- Backend ---
    std::unique_ptr<DialogWindow> CreateDialogWindow(Dialog& dialog) override;
    void RunMessageBox(const MessageBoxRequest& request) override;
    void ShowMessageBox(const MessageBoxRequest& request, std::function<void()> done) override;
    std::optional<std::string> RunFileDialog(const std::vector<FileFilter>& filters) override;
    bool StartWorker(std::function<void()> body) override;
    void EndAllModalLoops() override {}  // each loop looks at ProgramEnding() before a step
    void WakeUiThread() override;

  private:
    friend class ScriptedDialog;
    // The next step for a loop; false when the loop must end.
    bool NextStep(ScriptStep& step, const std::string& where);
    // Steps that any loop may take; true when taken.
    bool PerformCommonStep(const ScriptStep& step);
    void Fault(const std::string& what);
    bool LoopsMustEnd() const;
    // Waits for a wake-up of the UI thread; false at the deadline.
    bool AwaitWake(std::chrono::steady_clock::time_point deadline) EXCLUDES(wakeMutex_);
    ScriptedBackend& Queue(Kind kind, int id = 0, std::string text = {},
                           std::function<void()> look = {});
    void Opened(ScriptedDialog& dialog);
    void Closed(ScriptedDialog& dialog);

    std::deque<ScriptStep> script_;
    std::vector<ShownBox> boxes_;
    std::vector<std::vector<FileFilter>> fileDialogs_;
    std::vector<std::function<void()>> workers_;
    std::vector<int> dialogsOpened_;
    std::vector<ScriptedDialog*> open_;
    std::deque<std::function<void()>> workerBoxes_;
    int postsRun_ = 0;      // tasks run from the dispatcher so far
    int postsAwaited_ = 0;  // postsRun_ when the last AwaitPosted ended
    bool faulted_ = false;

    platform::Mutex wakeMutex_;
    platform::CondVar woken_;
    bool wakePending_ GUARDED_BY(wakeMutex_) = false;
};

}  // namespace velstro::gui::scripted
