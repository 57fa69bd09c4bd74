#include "gui/scripted/scripted_backend.h"

#include <chrono>
#include <thread>

#include "gui/core/runtime.h"

namespace velstro::gui::scripted {

namespace {
// Long enough for any worker of a test, short enough to end a broken one.
constexpr auto kPostWait = std::chrono::seconds(10);
}  // namespace

ScriptedBackend& ScriptedBackend::Queue(Kind kind, int id, std::string text,
                                        std::function<void()> look) {
    script_.push_back(ScriptStep{kind, id, std::move(text), std::move(look)});
    return *this;
}

ScriptedBackend& ScriptedBackend::Tick(int times) {
    for (int i = 0; i < times; ++i) Queue(Kind::kTick);
    return *this;
}

std::unique_ptr<DialogWindow> ScriptedBackend::CreateDialogWindow(Dialog& dialog) {
    return std::make_unique<ScriptedDialog>(*this, dialog);
}

void ScriptedBackend::RunMessageBox(const MessageBoxRequest& request) {
    boxes_.push_back({request.text, request.caption, request.icon, true});
    ScriptStep step;
    while (NextStep(step, "message box \"" + request.text + "\"")) {
        if (PerformCommonStep(step)) continue;
        if (step.kind == ScriptStep::Kind::kDismissBox) return;
        Fault("a step for a dialog came while the message box \"" + request.text + "\" was open");
    }
}

void ScriptedBackend::ShowMessageBox(const MessageBoxRequest& request, std::function<void()> done) {
    boxes_.push_back({request.text, request.caption, request.icon, false});
    workerBoxes_.push_back(std::move(done));
}

std::optional<std::string> ScriptedBackend::RunFileDialog(const std::vector<FileFilter>& filters) {
    fileDialogs_.push_back(filters);
    ScriptStep step;
    while (NextStep(step, "file dialog")) {
        if (PerformCommonStep(step)) continue;
        if (step.kind == ScriptStep::Kind::kChooseFile) return step.text;
        if (step.kind == ScriptStep::Kind::kCancelFile) return std::nullopt;
        Fault("a step for a dialog came while the file dialog was open");
    }
    return std::nullopt;
}

bool ScriptedBackend::StartWorker(std::function<void()> body) {
    workers_.push_back(std::move(body));
    return true;
}

void ScriptedBackend::WakeUiThread() {
    {
        platform::MutexLock lock(wakeMutex_);
        wakePending_ = true;
    }
    woken_.NotifyAll();
}

bool ScriptedBackend::AwaitWake(std::chrono::steady_clock::time_point deadline) {
    platform::MutexLock lock(wakeMutex_);
    while (!wakePending_) {
        if (!woken_.WaitUntil(wakeMutex_, deadline) && !wakePending_) return false;
    }
    wakePending_ = false;
    return true;
}

bool ScriptedBackend::LoopsMustEnd() const {
    return faulted_ || ProgramEnding();
}

bool ScriptedBackend::NextStep(ScriptStep& step, const std::string& where) {
    // Posts from other threads run only at an AwaitPosted step, so that a
    // script says exactly when they reach the UI thread.
    if (LoopsMustEnd()) return false;
    if (script_.empty()) {
        Fault("the script ran out while the " + where + " was open");
        return false;
    }
    step = std::move(script_.front());
    script_.pop_front();
    return true;
}

bool ScriptedBackend::PerformCommonStep(const ScriptStep& step) {
    switch (step.kind) {
        case ScriptStep::Kind::kInspect:
            step.inspect();
            return true;
        case ScriptStep::Kind::kAwaitPosted: {
            // Done once at least one post has run.
            const auto deadline = std::chrono::steady_clock::now() + kPostWait;
            while ((postsRun_ += Dispatcher().RunPosted()) == postsAwaited_) {
                if (!AwaitWake(deadline)) {
                    Fault("no other thread posted to the UI thread in time");
                    return true;
                }
            }
            postsAwaited_ = postsRun_;
            return true;
        }
        case ScriptStep::Kind::kDismissWorkerBox: {
            if (workerBoxes_.empty()) {
                Fault("no box of another thread was open to dismiss");
                return true;
            }
            auto done = std::move(workerBoxes_.front());
            workerBoxes_.pop_front();
            done();
            return true;
        }
        default:
            return false;
    }
}

void ScriptedBackend::Fault(const std::string& what) {
    faulted_ = true;
    if (onFault) onFault(what);
}

void ScriptedBackend::Opened(ScriptedDialog& dialog) {
    dialogsOpened_.push_back(dialog.State().Template().id);
    open_.push_back(&dialog);
}

void ScriptedBackend::Closed(ScriptedDialog& dialog) {
    std::erase(open_, &dialog);
}

}  // namespace velstro::gui::scripted
