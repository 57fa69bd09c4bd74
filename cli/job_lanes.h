#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_options.h"
#include "cli/jobs_view.h"
#include "platform/child_process.h"
#include "platform/end_signals.h"

namespace velstro::cli {

// The command line of the job process for one port: what the options ask of
// every job, the one place that passes them on. logPath: the job's own trace
// file, or empty.
std::vector<std::string> JobArguments(const CliOptions& options, const std::string& port,
                                      const std::string& logPath = {});

// The job processes of several ports, each shown on a row of the view: one
// process per job (this program again, with --json), whose JSON lines a
// thread each reads and the view's thread takes. A lane's end wakes the
// signals' Wait, so that the waiting thread sees it at once.
// Thread contract: one thread, the view's; the readers are its own.
class JobLanes {
  public:
    // program: this program's name, for a person.
    JobLanes(platform::EndSignals& signals, std::string program);
    // Ends what still runs (SIGTERM) and waits for it.
    ~JobLanes();
    JobLanes(const JobLanes&) = delete;
    JobLanes& operator=(const JobLanes&) = delete;

    // A job process that ends without telling its result (killed, crashed,
    // never started) writes no row of its own: with --record the lanes write
    // one for it, with what this program knows.
    void RecordSilentEnds(const CliOptions& options);

    // Starts the job for the view's row; a job that cannot start, or a port
    // that is this program's terminal, ends on the row at once.
    void Start(JobsView& view, std::size_t row, const std::vector<std::string>& arguments);
    // Passes the end signal on to every running job.
    void RequestEnd(int signal);
    // Jobs whose process has not yet been waited for.
    std::size_t Running() const { return lanes_.size(); }
    bool RowRunning(std::size_t row) const;
    // Gives the view the jobs' lines come since, and each ended job's result
    // (one that told none ends as its exit status says). Returns the rows
    // whose job ended.
    std::vector<std::size_t> Pump(JobsView& view);

  private:
    class Lines;
    // Gives the row the result its job did not tell, and writes its record.
    void EndWithout(JobsView& view, std::size_t row, const JobResult& result,
                    std::chrono::steady_clock::time_point started);
    struct Lane {
        std::size_t row = 0;
        std::unique_ptr<platform::ChildProcess> child;
        std::thread reader;
        std::chrono::steady_clock::time_point started;
    };

    std::string program_;
    std::string self_;
    std::unique_ptr<Lines> lines_;
    std::map<std::size_t, Lane> lanes_;  // by a number of the lane's own
    std::size_t nextLane_ = 0;
    // What a silent job's row is made of; no target: no rows.
    std::string recordTarget_;
    std::string loader_;
    std::string image_;
    loadfile::Format format_ = loadfile::Format::kAuto;
};

}  // namespace velstro::cli
