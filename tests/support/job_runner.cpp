/*
 * Runs a real UploadJob on a worker and records its messages. Start builds the job with the real
 * services, except endProgram, which only adds a marker line to the shared Recorder. The worker
 * runs the job, then sets done_ under mutex_ and wakes ended_. WaitDone sleeps on ended_ until
 * done_ is set or the deadline passes, and the destructor waits up to ten seconds.
 */
#include "tests/support/job_runner.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/worker.h"

namespace velstro::test {

using namespace std::chrono_literals;

class JobRunner::Recorder final : public engine::JobObserver {
  public:
    // The first line is the system's own text; a second one is the port's
    // own words, which differ from driver to driver.
    void OnMessage(const std::string& text, engine::MessageKind) override {
        // When the text has no newline, find gives npos and the whole text is kept.
        Add(text.substr(0, text.find('\n')));
    }
    void Add(std::string line) {
        platform::MutexLock lock(mutex_);
        messages_.push_back(std::move(line));
    }
    std::vector<std::string> Messages(bool take) {
        platform::MutexLock lock(mutex_);
        // With take, the list is emptied as it is returned, so TakeMessages gives each message
        // only once.
        return take ? std::exchange(messages_, {}) : messages_;
    }

  private:
    platform::Mutex mutex_;
    std::vector<std::string> messages_ GUARDED_BY(mutex_);
};

JobRunner::JobRunner() : recorder_(std::make_shared<Recorder>()) {}

JobRunner::~JobRunner() {
    WaitDone(10s);
}

void JobRunner::Start(const std::string& port, const std::string& loader,
                      const std::string& image) {
    engine::JobServices services = engine::RealServices();
    // Holds the recorder by shared_ptr, so the lambda does not depend on the runner.
    services.endProgram = [recorder = recorder_](int) { recorder->Add("(end of program)"); };
    job_ = std::make_shared<engine::UploadJob>(engine::JobRequest{loader, image, port},
                                               std::move(services), recorder_);
    {
        platform::MutexLock lock(mutex_);
        // Cleared before the worker starts, so that WaitDone cannot see the previous job's done.
        done_ = false;
    }
    // Told under the lock: the runner may go as soon as WaitDone sees it.
    auto finished = [this] {
        platform::MutexLock lock(mutex_);
        done_ = true;
        ended_.NotifyAll();
    };
    // The worker holds its own reference to the job, so a later Start that replaces job_ does not
    // free it mid-run.
    if (!platform::StartWorker([job = job_, finished] {
            job->Run();
            finished();
        })) {
        // Marks the job done, so WaitDone and the destructor do not wait out their timeouts.
        finished();
        ADD_FAILURE() << "expected the worker to start";
    }
}

bool JobRunner::WaitDone(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    platform::MutexLock lock(mutex_);
    while (!done_) {
        // A wake-up with done_ still false loops; at the deadline done_ is read once more, since
        // it may have been set just then.
        if (!ended_.WaitUntil(mutex_, deadline)) return done_;
    }
    return true;
}

std::vector<std::string> JobRunner::Messages() {
    return recorder_->Messages(false);
}

std::vector<std::string> JobRunner::TakeMessages() {
    return recorder_->Messages(true);
}

}  // namespace velstro::test
