#include "gui/core/ui_dispatcher.h"

#include <utility>

namespace velstro::gui {

void UiDispatcher::Post(std::function<void()> task) {
    platform::MutexLock lock(mutex_);
    const bool wasEmpty = tasks_.empty();
    tasks_.push_back(std::move(task));
    // A queue that already held tasks has a wake-up on its way. The wake-up
    // goes out under the lock: the task cannot run, and perhaps end the
    // program and its backend, before the poster is done with both.
    if (wasEmpty) wake_();
}

int UiDispatcher::RunPosted() {
    std::deque<std::function<void()>> batch;
    {
        platform::MutexLock lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& task : batch) task();
    return static_cast<int>(batch.size());
}

}  // namespace velstro::gui
