#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// What guards the dialog framework's shared state, in a form clang's
// -Wthread-safety checks: a mutex that the analysis knows, a scoped lock,
// and the attributes. Other compilers see plain std::mutex and
// std::unique_lock.

#if defined(__clang__)
#define VELSTRO_GUI_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define VELSTRO_GUI_THREAD_ATTRIBUTE(x)
#endif

#define GUI_CAPABILITY(x) VELSTRO_GUI_THREAD_ATTRIBUTE(capability(x))
#define GUI_SCOPED_CAPABILITY VELSTRO_GUI_THREAD_ATTRIBUTE(scoped_lockable)
#define GUI_GUARDED_BY(x) VELSTRO_GUI_THREAD_ATTRIBUTE(guarded_by(x))
#define GUI_ACQUIRE(...) VELSTRO_GUI_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define GUI_RELEASE(...) VELSTRO_GUI_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define GUI_EXCLUDES(...) VELSTRO_GUI_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))

namespace velstro::gui {

class GUI_CAPABILITY("mutex") Mutex {
  public:
    void lock() GUI_ACQUIRE() { mutex_.lock(); }
    void unlock() GUI_RELEASE() { mutex_.unlock(); }

  private:
    friend class MutexLock;
    std::mutex mutex_;
};

// Holds a Mutex for its scope; a condition variable may wait on it.
class GUI_SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) GUI_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~MutexLock() GUI_RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Waits for a notification on changed (or a spurious wake-up), the
    // mutex released meanwhile and held again on return; callers loop on
    // their condition, which the analysis then sees read under the lock.
    void Wait(std::condition_variable& changed) { changed.wait(lock_); }
    // False once the deadline has passed.
    template <class Clock, class Duration>
    bool WaitUntil(std::condition_variable& changed,
                   const std::chrono::time_point<Clock, Duration>& deadline) {
        return changed.wait_until(lock_, deadline) == std::cv_status::no_timeout;
    }

  private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace velstro::gui
