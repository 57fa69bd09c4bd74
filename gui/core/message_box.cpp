#include "gui/core/message_box.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "gui/core/executable_title.h"
#include "gui/core/runtime.h"
#include "gui/core/worker.h"
#include "platform/mutex.h"

namespace velstro::gui {

namespace {

// The dismissal a worker waits for; shared, because the UI side may answer
// after the worker has stopped waiting or before it starts.
class PendingAnswer {
  public:
    void Set() {
        {
            platform::MutexLock lock(mutex_);
            answered_ = true;
        }
        changed_.NotifyAll();
    }
    void Wait() {
        platform::MutexLock lock(mutex_);
        while (!answered_) changed_.Wait(mutex_);
    }

  private:
    platform::Mutex mutex_;
    platform::CondVar changed_;
    bool answered_ GUARDED_BY(mutex_) = false;
};

// The workers whose boxes are open (or on their way to the UI thread), one
// entry per box; 0 for a thread that StartWorker did not start.
class OpenWorkerBoxes {
  public:
    void Add(std::uint64_t worker) {
        platform::MutexLock lock(mutex_);
        workers_.push_back(worker);
    }
    void Remove(std::uint64_t worker) {
        platform::MutexLock lock(mutex_);
        auto it = std::find(workers_.begin(), workers_.end(), worker);
        if (it != workers_.end()) workers_.erase(it);
    }
    bool AnyBefore(std::uint64_t number) {
        platform::MutexLock lock(mutex_);
        return std::any_of(workers_.begin(), workers_.end(),
                           [number](std::uint64_t w) { return w != 0 && w < number; });
    }

  private:
    platform::Mutex mutex_;
    std::vector<std::uint64_t> workers_ GUARDED_BY(mutex_);
};

OpenWorkerBoxes& OpenBoxes() {
    static OpenWorkerBoxes boxes;
    return boxes;
}

}  // namespace

bool WorkerBoxOpenBefore(std::uint64_t number) {
    return OpenBoxes().AnyBefore(number);
}

void BringWorkerBoxesToFront() {
    CurrentBackend().RaiseWorkerBoxes();
}

void ShowMessage(const std::string& text, BoxIcon icon) {
    MessageBoxRequest request{text, ExecutableTitle(), icon};
    if (OnUiThread()) {
        CurrentBackend().RunMessageBox(request);
        return;
    }
    auto answer = std::make_shared<PendingAnswer>();
    const std::uint64_t worker = CurrentWorker();
    OpenBoxes().Add(worker);
    PostToUiThread([request, answer] {
        if (ProgramEnding()) return;  // never answered: the caller ends with the program
        CurrentBackend().ShowMessageBox(request, [answer] { answer->Set(); });
    });
    answer->Wait();
    OpenBoxes().Remove(worker);
}

}  // namespace velstro::gui
