#pragma once

#include <chrono>
#include <memory>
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

    // Starts a job on a worker of its own.
    void Start(const std::string& port, const std::string& loader, const std::string& image);
    // Waits until the last job's worker has ended; false after the timeout.
    bool WaitDone(std::chrono::milliseconds timeout);
    // The first line of each message, and "(end of program)" for each end.
    std::vector<std::string> Messages();
    std::vector<std::string> TakeMessages();
    // The last job started.
    engine::UploadJob& job() { return *job_; }

  private:
    class Recorder;
    std::shared_ptr<Recorder> recorder_;
    std::shared_ptr<engine::UploadJob> job_;
    platform::Mutex mutex_;
    platform::CondVar ended_;
    bool done_ GUARDED_BY(mutex_) = true;
};

}  // namespace velstro::test
