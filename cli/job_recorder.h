#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/job_event.h"
#include "engine/job_files.h"
#include "records/record_store.h"

namespace velstro::cli {

// Opens the store a job's row goes to; nullptr, with why in error, when it
// cannot be reached. The program's opener is OpenRecordStore; tests give
// one of their own.
using StoreOpener = std::function<std::unique_ptr<records::RecordStore>(const std::string& target,
                                                                        std::string& error)>;
StoreOpener RealStoreOpener();

// "2026-12-18T02:16:42.123Z"
std::string UtcText(std::chrono::system_clock::time_point when);

// The store's name as it may be shown: a database address without its
// password.
std::string ShownRecordTarget(const std::string& target);

// The line a person reads when the store cannot be reached before a job.
// optional: the job goes on without its row (--record-optional).
std::string UnreachableStoreText(const std::string& target, const std::string& error,
                                 bool optional);

// One job's row, gathered as the job runs and written once when it ends.
// Belongs to the thread that shows the job.
class JobRecorder {
  public:
    using Clock = std::chrono::steady_clock;

    // Fills what is known before the job starts: its start, the host, the
    // port and the adapter behind it, the files' names.
    JobRecorder(std::unique_ptr<records::RecordStore> store, const engine::JobRequest& request,
                Clock::time_point start);

    // A phase reached, and when.
    void Phase(int phase, Clock::time_point when);
    // A message the job showed: its system's text and what it says more.
    void Message(const std::string& text, const std::string& detail);
    // The files as the job read them; nothing when it never read them.
    void Files(const engine::JobFiles& files);

    // Writes the row of the job that ended with this result, now. False,
    // with why in error, when the row could not be written.
    bool Finish(const JobResult& result, std::string& error);

    const records::JobRecord& Row() const { return row_; }

  private:
    std::unique_ptr<records::RecordStore> store_;
    records::JobRecord row_;
    Clock::time_point start_;
    std::chrono::system_clock::time_point startUtc_;
    std::string lastDetail_;
    // When each phase code was first reached.
    std::optional<Clock::time_point> reached_[10];
};

}  // namespace velstro::cli
