#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/job_observer.h"
#include "platform/mutex.h"

namespace velstro::cli {

// What the engine tells of a job, kept for the CLI's main thread: phase
// changes and messages as a queue in their true order with their true times,
// and the bytes moved and the last answer as counters. The engine calls it on
// the worker and it never blocks there: whatever happens to our output (a
// stopped terminal, a pipe nobody reads), the job goes on.
class JobWatch final : public engine::JobObserver {
  public:
    using Clock = std::chrono::steady_clock;

    struct Event {
        enum class Kind { kPhase, kMessage, kNotice };
        Kind kind = Kind::kPhase;
        Clock::time_point when;
        int phase = 0;
        std::string text;  // a message's or a notice's text (a second line says more)
        engine::MessageKind messageKind = engine::MessageKind::kWarning;
    };

    // Worker side.
    void OnPortOpened(const std::string& path, const std::string& settings) override;
    void OnJobFiles(std::size_t loaderBytes, std::size_t imageBytes) override;
    void OnNotice(const std::string& text) override;
    void OnPhase(int phase) override;
    void OnProgress(int progress) override;
    void OnWritten(const std::uint8_t* data, std::size_t count) override;
    void OnRead(std::uint8_t byte) override;
    void OnMessage(const std::string& text, engine::MessageKind kind) override;

    // Main thread side: all events so far, oldest first.
    std::deque<Event> TakeEvents();
    int Phase() const { return phase_.load(); }
    int Progress() const { return progress_.load(); }
    std::int64_t WrittenIn(int phase) const;
    std::int64_t LoaderLength() const { return loaderLength_.load(); }
    std::string PortPath() const;
    // What the device has said so far: each byte read and each phase
    // reached. The silence checks count from its last change.
    std::uint64_t Answers() const { return answers_.load(); }
    // The last frame has gone: the engine's own limit of its reply wait
    // holds, and silence there is no fault.
    bool AwaitingReply() const;

  private:
    mutable platform::Mutex mutex_;
    std::deque<Event> events_ GUARDED_BY(mutex_);
    std::string portPath_ GUARDED_BY(mutex_);
    std::atomic<int> phase_{1};
    std::atomic<int> progress_{0};
    std::atomic<std::int64_t> loaderLength_{0};
    std::atomic<std::uint64_t> answers_{0};
    std::array<std::atomic<std::int64_t>, 10> written_{};
};

}  // namespace velstro::cli
