#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/thread_annotations.h"

namespace velstro::platform {

// std::mutex as a capability the thread-safety analysis knows (the standard
// library's is not annotated).
class CAPABILITY("mutex") Mutex {
  public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

  private:
    std::mutex mutex_;
};

// Holds a Mutex for its scope.
class SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() RELEASE() { mutex_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

  private:
    Mutex& mutex_;
};

// A condition variable for a Mutex that the caller holds. Wait releases it
// while blocked and holds it again on return; the caller checks its
// condition in its own loop, where the analysis sees the lock.
class CondVar {
  public:
    void Wait(Mutex& mutex) REQUIRES(mutex) { cv_.wait(mutex); }
    // False when the deadline passed.
    bool WaitUntil(Mutex& mutex, std::chrono::steady_clock::time_point deadline) REQUIRES(mutex) {
        return cv_.wait_until(mutex, deadline) == std::cv_status::no_timeout;
    }
    void NotifyAll() { cv_.notify_all(); }

  private:
    std::condition_variable_any cv_;
};

}  // namespace velstro::platform
