/*
 * Implements the test backend. The builder methods append steps to a queue, and each modal loop (a
 * dialog's, a message box's or a file dialog's) takes steps from its front through NextStep,
 * offering each to PerformCommonStep first. A step that the current loop cannot take calls Fault,
 * which sets faulted_; from then on NextStep returns false in every loop. Posts from other threads
 * run only at an AwaitPosted step, which waits on the flag that WakeUiThread sets. Boxes, file
 * dialogs, workers and opened dialogs are recorded for the test to read.
 */
#include "gui/scripted/scripted_backend.h"

#include <chrono>
#include <thread>

#include "gui/core/runtime.h"
#include "gui/core/win_types.h"

namespace velstro::gui::scripted {

namespace {
// Long enough for any worker of a test, short enough to end a broken one.
constexpr auto kPostWait = std::chrono::seconds(10);
}  // namespace

ScriptedBackend::ScriptedBackend() = default;
ScriptedBackend::~ScriptedBackend() = default;

ScriptedBackend& ScriptedBackend::Queue(ScriptStep::Kind kind, int id, std::string text,
                                        std::function<void()> look) {
    // Returning *this lets steps chain, as in backend.Type(3, "x").Click(1).PressEnter().
    script_.push_back(ScriptStep{kind, id, std::move(text), std::move(look)});
    return *this;
}

ScriptedBackend& ScriptedBackend::Click(int id) {
    return Queue(ScriptStep::Kind::kClick, id);
}
ScriptedBackend& ScriptedBackend::PressEnter() {
    return Queue(ScriptStep::Kind::kEnter);
}
ScriptedBackend& ScriptedBackend::PressEscape() {
    return Queue(ScriptStep::Kind::kEscape);
}
ScriptedBackend& ScriptedBackend::CloseBox() {
    return Queue(ScriptStep::Kind::kCloseBox);
}
ScriptedBackend& ScriptedBackend::Type(int id, std::string text) {
    return Queue(ScriptStep::Kind::kType, id, std::move(text));
}
ScriptedBackend& ScriptedBackend::Select(int id, std::string text) {
    return Queue(ScriptStep::Kind::kSelect, id, std::move(text));
}
ScriptedBackend& ScriptedBackend::Tick(int times) {
    // Tick(3) queues three separate kTick steps; a count of zero or less queues none.
    for (int i = 0; i < times; ++i) Queue(ScriptStep::Kind::kTick);
    return *this;
}
ScriptedBackend& ScriptedBackend::ChooseSystemMenu(unsigned commandId) {
    // The command travels in the step's int id; ScriptedDialog::Perform casts it back to unsigned
    // to compare.
    return Queue(ScriptStep::Kind::kSystemMenu, static_cast<int>(commandId));
}
ScriptedBackend& ScriptedBackend::Minimise(int width, int height) {
    return Queue(ScriptStep::Kind::kMinimise, width, std::to_string(height));
}
int ScriptedBackend::SystemMetric(int index) const {
    // Only the large-icon width and height queries have a value; every other index reports 0.
    return index == SM_CXICON || index == SM_CYICON ? iconSize : 0;
}
ScriptedBackend& ScriptedBackend::DismissBox() {
    return Queue(ScriptStep::Kind::kDismissBox);
}
ScriptedBackend& ScriptedBackend::DismissWorkerBox() {
    return Queue(ScriptStep::Kind::kDismissWorkerBox);
}
ScriptedBackend& ScriptedBackend::ChooseFile(std::string path) {
    return Queue(ScriptStep::Kind::kChooseFile, 0, std::move(path));
}
ScriptedBackend& ScriptedBackend::CancelFileDialog() {
    return Queue(ScriptStep::Kind::kCancelFile);
}
ScriptedBackend& ScriptedBackend::AwaitPosted() {
    return Queue(ScriptStep::Kind::kAwaitPosted);
}
ScriptedBackend& ScriptedBackend::Inspect(std::function<void()> look) {
    return Queue(ScriptStep::Kind::kInspect, 0, {}, std::move(look));
}

std::unique_ptr<DialogPeer> ScriptedBackend::CreateDialogWindow(DialogModel& model) {
    return std::make_unique<ScriptedDialog>(*this, model);
}

int ScriptedBackend::RunMessageBox(const MessageBoxRequest& request) {
    // The box is recorded before any step is taken, so the test sees it even when the script
    // faults inside it.
    boxes_.push_back({request.text, request.caption, request.type, true});
    ScriptStep step;
    while (NextStep(step, "message box \"" + request.text + "\"")) {
        if (PerformCommonStep(step)) continue;
        if (step.kind == ScriptStep::Kind::kDismissBox) return IDOK;
        Fault("a step for a dialog came while the message box \"" + request.text + "\" was open");
    }
    // Reached when the script ran out, a fault ended the loops, or the program is ending.
    return IDABORT;
}

void ScriptedBackend::ShowMessageBox(const MessageBoxRequest& request,
                                     std::function<void(int)> done) {
    // Nothing waits here: the callback waits in workerBoxes_ until a DismissWorkerBox step calls
    // it, oldest box first.
    boxes_.push_back({request.text, request.caption, request.type, false});
    workerBoxes_.push_back(std::move(done));
}

std::optional<std::string> ScriptedBackend::RunFileDialog(const FileDialogRequest& request) {
    fileDialogs_.push_back(request);
    ScriptStep step;
    while (NextStep(step, "file dialog")) {
        if (PerformCommonStep(step)) continue;
        // The step's text is the chosen path, returned as it was queued.
        if (step.kind == ScriptStep::Kind::kChooseFile) return step.text;
        if (step.kind == ScriptStep::Kind::kCancelFile) return std::nullopt;
        Fault("a step for a dialog came while the file dialog was open");
    }
    return std::nullopt;
}

bool ScriptedBackend::StartWorker(std::function<void()> body, int priority) {
    // The body is recorded but not run, and the start is reported as successful.
    workers_.push_back({std::move(body), priority});
    return true;
}

void ScriptedBackend::EndAllModalLoops() {
    // Each loop looks at ProgramEnding() before its next step.
}

void ScriptedBackend::WakeUiThread() {
    {
        // The flag is set under the lock before the notify, so a waiter that checks wakePending_
        // under the same lock cannot miss it.
        platform::MutexLock lock(wakeMutex_);
        wakePending_ = true;
    }
    woken_.NotifyAll();
}

bool ScriptedBackend::AwaitWake(std::chrono::steady_clock::time_point deadline) {
    platform::MutexLock lock(wakeMutex_);
    while (!wakePending_) {
        // A wake that comes just at the deadline still counts, because the flag is checked again;
        // a spurious wake loops back to wait.
        if (!woken_.WaitUntil(wakeMutex_, deadline) && !wakePending_) return false;
    }
    // Clearing the flag means several WakeUiThread calls before one wait are consumed as a single
    // wake.
    wakePending_ = false;
    return true;
}

bool ScriptedBackend::LoopsMustEnd() const {
    // faulted_ is never cleared, so after one fault every open loop, and every later one, ends at
    // its next step.
    return faulted_ || ProgramEnding();
}

bool ScriptedBackend::NextStep(ScriptStep& step, const std::string& where) {
    // Posts from other threads run only at an AwaitPosted step, so that a
    // script says exactly when they reach the UI thread.
    if (LoopsMustEnd()) return false;
    // An empty script while a loop is open is a fault, so the loop ends instead of waiting for
    // steps.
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
            // The look runs inside the innermost loop, so it sees the state while that loop is
            // still open.
            step.inspect();
            return true;
        case ScriptStep::Kind::kAwaitPosted: {
            // Done once at least one post has run.
            const auto deadline = std::chrono::steady_clock::now() + kPostWait;
            // Each pass adds the count that RunPosted ran to postsRun_, and waits while the total
            // still equals postsAwaited_. For example, with postsAwaited_ at 2, a first pass that
            // runs nothing waits; after a wake it runs 1, postsRun_ becomes 3, and the loop ends.
            while ((postsRun_ += Dispatcher().RunPosted()) == postsAwaited_) {
                if (!AwaitWake(deadline)) {
                    // Returning true after the fault keeps the caller from also treating the step
                    // as unfitting.
                    Fault("no other thread posted to the UI thread in time");
                    return true;
                }
            }
            // This becomes the mark that the next AwaitPosted must pass.
            postsAwaited_ = postsRun_;
            return true;
        }
        case ScriptStep::Kind::kDismissWorkerBox: {
            if (workerBoxes_.empty()) {
                Fault("no box of another thread was open to dismiss");
                return true;
            }
            // The callback is taken off the queue before it runs, so a callback that shows another
            // worker box appends that box behind the others.
            auto done = std::move(workerBoxes_.front());
            workerBoxes_.pop_front();
            // The waiting worker receives IDOK, the same answer that DismissBox gives a modal box.
            done(IDOK);
            return true;
        }
        default:
            // False hands the step back to the caller's own cases.
            return false;
    }
}

void ScriptedBackend::Fault(const std::string& what) {
    faulted_ = true;
    // The flag is set even when the test installed no onFault handler.
    if (onFault) onFault(what);
}

void ScriptedBackend::Opened(ScriptedDialog& dialog) {
    // dialogsOpened_ keeps every template id in the order opened, even after the dialog closes.
    // open_ holds only the dialogs still open, innermost last, which is what TopDialog reads.
    dialogsOpened_.push_back(dialog.Template().id);
    open_.push_back(&dialog);
}

void ScriptedBackend::Closed(ScriptedDialog& dialog) {
    // The dialog is removed by pointer, wherever it sits in open_.
    std::erase(open_, &dialog);
}

}  // namespace velstro::gui::scripted
