#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "engine/upload_job.h"
#include "platform/mutex.h"

namespace velstro::test {

// Runs upload jobs with the real engine, the real port and the real clock
// in this process, recording the messages instead of showing them.
class JobRunner {
  public:
    JobRunner();
    ~JobRunner();

    void Start(const std::string& port, const std::string& loader, const std::string& image);
    bool WaitDone(std::chrono::milliseconds timeout);
    bool done() const { return done_.load(); }
    std::vector<std::string> Messages();
    std::vector<std::string> TakeMessages();
    CRomUploader& uploader() { return uploader_; }

  private:
    CRomUploader uploader_;
    std::atomic<bool> done_{true};
    platform::Mutex mutex_;
    std::vector<std::string> messages_ GUARDED_BY(mutex_);
};

}  // namespace velstro::test
