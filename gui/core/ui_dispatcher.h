#pragma once

#include <deque>
#include <functional>

#include "platform/mutex.h"

namespace velstro::gui {

// The one queue into the UI thread: any thread posts a task, the UI thread
// runs it. The first task posted into an empty queue wakes the UI thread
// once; tasks run without the lock held, so a task may post again. wake
// runs under the queue's lock and must not call back into the dispatcher.
class UiDispatcher {
  public:
    explicit UiDispatcher(std::function<void()> wake) : wake_(std::move(wake)) {}

    // Any thread.
    void Post(std::function<void()> task) EXCLUDES(mutex_);

    // UI thread: runs the tasks posted so far, in order. Returns how many.
    int RunPosted() EXCLUDES(mutex_);

  private:
    std::function<void()> wake_;
    platform::Mutex mutex_;
    std::deque<std::function<void()>> tasks_ GUARDED_BY(mutex_);
};

}  // namespace velstro::gui
