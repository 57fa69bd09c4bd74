#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace velstro::cli {

// Shows the job's phase and progress on standard error: one refreshed line on
// a terminal, plain lines otherwise. Messages from the worker go through the
// same view so that they never land in the middle of the progress line.
// Thread contract: every member may be called from any thread.
class ProgressView {
  public:
    ProgressView(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

    // The job has been handed to the worker: "Connecting..." until the
    // first phase change, as the progress dialog shows it.
    void Start();
    // One poll of the job's status.
    void Update(int phase, int progress);
    // A message of the engine, on a line of its own.
    void Message(const std::string& text);
    // Ends the refreshed line, if any.
    void Finish();

  private:
    void DrawLocked();

    std::mutex mutex_;
    std::FILE* out_;
    bool terminal_;
    int phase_ = 1;
    int shownPercent_ = -1;
    std::string line_;
    bool lineOpen_ = false;
};

}  // namespace velstro::cli
