/*
 * Collects the engine's callbacks for one job for the CLI's main thread to read. Phase changes,
 * messages and notices go into a mutex-guarded queue that TakeEvents empties in one swap; phase,
 * progress, loader length, answer count and per-phase written bytes are atomics read without the
 * lock. Bytes written are charged to whatever phase phase_ holds when OnWritten runs.
 */
#include "cli/job_watch.h"

#include <utility>

#include "cli/progress_meter.h"
#include "engine/job_link.h"
#include "engine/phases.h"
#include "engine/upload_job.h"

namespace velstro::cli {

namespace {

// Phase codes 0..9, the indexes of written_.
bool Counted(int phase) {
    return phase >= 0 && phase < 10;
}

}  // namespace

void JobWatch::OnPortOpened(const std::string& path, const std::string&) {
    platform::MutexLock lock(mutex_);
    portPath_ = path;
}

void JobWatch::OnJobFiles(std::size_t loaderBytes, std::size_t) {
    loaderLength_.store(static_cast<std::int64_t>(loaderBytes));
}

void JobWatch::OnNotice(const std::string& text) {
    Event e;
    e.kind = Event::Kind::kNotice;
    e.when = Clock::now();
    e.phase = phase_.load();
    e.text = text;
    // The event is built before the lock is taken, so the lock covers only the push.
    platform::MutexLock lock(mutex_);
    events_.push_back(std::move(e));
}

void JobWatch::OnPhase(int phase) {
    auto now = Clock::now();
    // A phase change counts as an answer just as each byte read does, so either one resets the
    // silence checks.
    answers_.fetch_add(1);
    // The phase's byte counter restarts at zero each time it is entered.
    if (Counted(phase)) written_[static_cast<std::size_t>(phase)].store(0);
    phase_.store(phase);
    Event e;
    e.kind = Event::Kind::kPhase;
    e.when = now;
    e.phase = phase;
    platform::MutexLock lock(mutex_);
    events_.push_back(std::move(e));
}

void JobWatch::OnProgress(int progress) {
    progress_.store(progress);
}

void JobWatch::OnWritten(const std::uint8_t*, std::size_t count) {
    int phase = phase_.load();
    if (Counted(phase)) {
        written_[static_cast<std::size_t>(phase)].fetch_add(static_cast<std::int64_t>(count));
    }
}

void JobWatch::OnRead(std::uint8_t) {
    answers_.fetch_add(1);
}

void JobWatch::OnMessage(const std::string& text, engine::MessageKind kind) {
    Event e;
    e.kind = Event::Kind::kMessage;
    e.when = Clock::now();
    e.phase = phase_.load();
    e.text = text;
    e.messageKind = kind;
    platform::MutexLock lock(mutex_);
    events_.push_back(std::move(e));
}

std::deque<JobWatch::Event> JobWatch::TakeEvents() {
    platform::MutexLock lock(mutex_);
    return std::exchange(events_, {});
}

std::int64_t JobWatch::WrittenIn(int phase) const {
    return Counted(phase) ? written_[static_cast<std::size_t>(phase)].load() : 0;
}

std::string JobWatch::PortPath() const {
    platform::MutexLock lock(mutex_);
    return portPath_;
}

bool JobWatch::AwaitingReply() const {
    return phase_.load() == kPhaseSendingApplication &&
           WrittenIn(kPhaseSendingApplication) >= ImageWireBytes();
}

}  // namespace velstro::cli
