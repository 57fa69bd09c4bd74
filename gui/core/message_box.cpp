#include "gui/core/message_box.h"

#include <algorithm>
#include <future>
#include <memory>
#include <vector>

#include "gui/core/runtime.h"
#include "gui/core/worker.h"
#include "platform/child_process.h"
#include "platform/mutex.h"

namespace velstro::gui {

namespace {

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

std::string ExecutableTitle() {
    // Both separators: the same rule serves a Windows path.
    const std::string path = platform::OwnExecutable();
    std::string title = path.substr(path.find_last_of("/\\") + 1);
    const auto dot = title.rfind('.');
    if (dot != std::string::npos && dot > 0) title.resize(dot);
    return title;
}

void ShowMessage(const std::string& text, BoxIcon icon) {
    MessageBoxRequest request{text, ExecutableTitle(), icon};
    if (OnUiThread()) {
        CurrentBackend().RunMessageBox(request);
        return;
    }
    // Shared: the UI side may answer before the worker starts waiting.
    auto dismissed = std::make_shared<std::promise<void>>();
    std::future<void> answer = dismissed->get_future();
    const std::uint64_t worker = CurrentWorker();
    OpenBoxes().Add(worker);
    PostToUiThread([request, dismissed] {
        if (ProgramEnding()) return;  // never answered: the caller ends with the program
        CurrentBackend().ShowMessageBox(request, [dismissed] { dismissed->set_value(); });
    });
    answer.wait();
    OpenBoxes().Remove(worker);
}

}  // namespace velstro::gui
