// What velstro-cli writes of its jobs when standard error is no terminal:
// a job's lines are the same alone or among many, but for the port before
// them; with several ports scripts get each JSON line with its port.

#include "cli/jobs_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/json_read.h"

namespace {

using velstro::cli::JobEvent;
using velstro::cli::JobsView;

// Standard error and standard output of a view, as text.
class Written {
  public:
    Written()
        : err_(open_memstream(&errText_, &errSize_)), out_(open_memstream(&outText_, &outSize_)) {}
    ~Written() {
        if (err_ != nullptr) std::fclose(err_);
        if (out_ != nullptr) std::fclose(out_);
        std::free(errText_);
        std::free(outText_);
    }
    Written(const Written&) = delete;
    Written& operator=(const Written&) = delete;

    std::FILE* err() { return err_; }
    std::FILE* out() { return out_; }
    std::vector<std::string> ErrLines() { return Lines(err_, errText_, errSize_); }
    std::vector<std::string> OutLines() { return Lines(out_, outText_, outSize_); }

  private:
    static std::vector<std::string> Lines(std::FILE* f, char*& text, std::size_t& size) {
        std::fflush(f);
        std::vector<std::string> lines;
        std::string all(text, size);
        for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(all.substr(start, end - start));
        }
        return lines;
    }
    char* errText_ = nullptr;
    std::size_t errSize_ = 0;
    char* outText_ = nullptr;
    std::size_t outSize_ = 0;
    std::FILE* err_;
    std::FILE* out_;
};

JobEvent Phase(int phase, const char* text) {
    return {.kind = JobEvent::Kind::kPhase, .phase = phase, .text = text};
}

JobEvent Progress(int phase, int percent) {
    JobEvent e{.kind = JobEvent::Kind::kProgress, .phase = phase};
    e.progress.phase = phase;
    e.progress.percent = percent;
    return e;
}

// One job's whole life, with the system's texts.
std::vector<JobEvent> AJob() {
    std::vector<JobEvent> events = {Phase(2, "Connecting..."),
                                    Phase(3, "Connect OK!"),
                                    Phase(5, "Transferring loader program !"),
                                    Progress(5, 55),
                                    Phase(6, "Transfer Complete !"),
                                    Phase(4, "Erase :"),
                                    Progress(4, 100),
                                    Phase(7, "Uploading  : ")};
    for (int percent : {4, 9, 12, 38, 100}) events.push_back(Progress(7, percent));
    events.push_back({.kind = JobEvent::Kind::kWarning, .text = "app\nbin: short"});
    events.push_back({.kind = JobEvent::Kind::kMessage,
                      .text = "[E-91]  Port connection lost !",
                      .detail = "the line hung up",
                      .error = true});
    return events;
}

TEST(JobsView, AJobsPlainLinesAreTheSameAloneOrAmongMany) {
    const std::vector<std::string> expected = {
        "Connecting...",
        "Connect OK!",
        "Transferring loader program ! 0%",
        "Transferring loader program ! 55%",
        "Transfer Complete !",
        "Erase : 0%",
        "Erase : 100%",
        // The phase's own text, two blanks before the colon and one after,
        // then the percentage.
        "Uploading  : 0%",
        "Uploading  : 12%",
        "Uploading  : 38%",
        "Uploading  : 100%",
        // A name's line break never breaks the line.
        "app\\x0Abin: short",
        "[E-91]  Port connection lost !",
        "the line hung up",
    };
    for (const std::size_t ports : {1u, 3u}) {
        Written written;
        std::vector<std::string> names = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"};
        names.resize(ports);
        JobsView view(written.err(), written.out(), JobsView::Mode::kPlain, names, 0);
        for (const JobEvent& e : AJob()) {
            view.Apply(0, e);
            if (ports > 1) view.Apply(1, Phase(2, "Connecting..."));
        }
        std::vector<std::string> lines;
        const std::string prefix = ports > 1 ? "/dev/ttyUSB0: " : "";
        for (const std::string& line : written.ErrLines()) {
            if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
        }
        EXPECT_EQ(lines, expected) << "with " << ports << " ports";
    }
}

// With one port the job's messages say it all: no summary after them.
TEST(JobsView, OnlySeveralPortsEndWithTheirSummary) {
    for (const std::size_t ports : {1u, 2u}) {
        Written written;
        std::vector<std::string> names = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
        names.resize(ports);
        JobsView view(written.err(), written.out(), JobsView::Mode::kQuiet, names, 0);
        JobEvent done{.kind = JobEvent::Kind::kResult};
        done.result = {.exitStatus = 0, .outcome = "done"};
        for (std::size_t i = 0; i < ports; ++i) view.Apply(i, done);
        EXPECT_EQ(view.Finish(), 0);
        const auto lines = written.ErrLines();
        if (ports == 1) {
            EXPECT_TRUE(lines.empty()) << lines.front();
        } else {
            EXPECT_EQ(lines,
                      (std::vector<std::string>{"/dev/ttyUSB0: flashed", "/dev/ttyUSB1: flashed",
                                                "2 of 2 devices flashed"}));
        }
    }
}

// Scripts sort the jobs' lines by their port: each must stay one valid JSON
// object whatever the port is called; one port's lines have none.
TEST(JobsView, EveryJsonLineCarriesItsPortWhenThereAreSeveral) {
    Written written;
    const std::vector<std::string> ports = {"/dev/ttyUSB0", "COM\"3\\"};
    {
        JobsView view(written.err(), written.out(), JobsView::Mode::kJson, ports, 0);
        view.Apply(1, Phase(2, "Connecting..."));
        JobEvent killed{.kind = JobEvent::Kind::kResult};
        killed.result = velstro::cli::ProcessResult(139);
        view.Apply(1, killed);
        JobEvent done{.kind = JobEvent::Kind::kResult};
        done.result = {.exitStatus = 0, .outcome = "done"};
        view.Apply(0, done);
        EXPECT_EQ(view.Finish(), 139);
    }
    const std::vector<std::string> expected = {
        R"({"port":"COM\"3\\","event":"phase","t":0.000,"phase":2,"text":"Connecting..."})",
        (R"({"port":"COM\"3\\","event":"result","t":0.000,"exit_status":139,"outcome":"failed",)"
         R"j("reason":"the job ended without a result (exit status 139)"})j"),
        R"({"port":"/dev/ttyUSB0","event":"result","t":0.000,"exit_status":0,"outcome":"done"})",
        R"({"event":"totals","flashed":1,"failed":1,"exit_status":139})",
    };
    EXPECT_EQ(written.OutLines(), expected);
    for (const std::string& line : written.OutLines()) {
        EXPECT_TRUE(velstro::cli::ParseFlatJson(line).has_value()) << line;
    }

    Written alone;
    JobsView view(alone.err(), alone.out(), JobsView::Mode::kJson, {"/dev/ttyUSB0"}, 0);
    view.Apply(0, Phase(2, "Connecting..."));
    EXPECT_EQ(alone.OutLines(),
              std::vector<std::string>{
                  R"({"event":"phase","t":0.000,"phase":2,"text":"Connecting..."})"});
}

JobEvent Result(int exitStatus, const char* outcome) {
    JobEvent e{.kind = JobEvent::Kind::kResult};
    e.result = {.exitStatus = exitStatus, .outcome = outcome};
    return e;
}

// A station's rows come as adapters are plugged in, a port plugged in again
// starts its row afresh, and the count of the jobs ended (not of the rows)
// decides the status.
TEST(StationView, RowsComeWithTheirPortsAndTheCountKeepsEveryJob) {
    struct Job {
        const char* port;
        JobEvent end;
    };
    struct Case {
        const char* name;
        std::vector<Job> jobs;
        std::vector<std::string> errLines;
        std::string totals;
        int status;
    };
    const JobEvent lost{
        .kind = JobEvent::Kind::kMessage, .text = "[E-91]  Port connection lost !", .error = true};
    const std::vector<Case> cases = {
        {"nothing plugged in",
         {},
         {"flashed 0, failed 0"},
         R"("flashed":0,"failed":0,"exit_status":0)",
         0},
        {"one port, two boards one after the other",
         {{"/dev/ttyUSB0", Result(0, "done")}, {"/dev/ttyUSB0", Result(0, "done")}},
         {"/dev/ttyUSB0: flashed (flashed 1, failed 0)",
          "/dev/ttyUSB0: flashed (flashed 2, failed 0)", "/dev/ttyUSB0: flashed",
          "flashed 2, failed 0"},
         R"("flashed":2,"failed":0,"exit_status":0)",
         0},
        {"a board pulled mid-job, then the next flashed on the same port",
         {{"/dev/ttyUSB0", lost}, {"/dev/ttyUSB0", Result(0, "done")}},
         {"/dev/ttyUSB0: [E-91]  Port connection lost !",
          "/dev/ttyUSB0: [E-91]  Port connection lost ! (flashed 0, failed 1)",
          "/dev/ttyUSB0: flashed (flashed 1, failed 1)", "/dev/ttyUSB0: flashed",
          "flashed 1, failed 1"},
         R"("flashed":1,"failed":1,"exit_status":3)",
         3},
        {"a second port, cancelled",
         {{"/dev/ttyUSB0", Result(0, "done")}, {"/dev/ttyUSB1", Result(130, "interrupted")}},
         {"/dev/ttyUSB0: flashed (flashed 1, failed 0)",
          "/dev/ttyUSB1: interrupted (flashed 1, failed 1)", "/dev/ttyUSB0: flashed",
          "/dev/ttyUSB1: interrupted", "flashed 1, failed 1",
          "Cancelled: a device that was not flashed may have its flash erased or half written; "
          "run the upload again for it."},
         R"("flashed":1,"failed":1,"exit_status":130)",
         130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const JobsView::Mode mode : {JobsView::Mode::kPlain, JobsView::Mode::kJson}) {
            Written written;
            JobsView view(written.err(), written.out(), mode, {}, 0);
            view.KeepCounts();
            for (const Job& job : c.jobs) {
                const std::size_t row = view.Row(job.port);
                view.Restart(row);
                view.Apply(row, Phase(2, "Connecting..."));
                view.Apply(row, job.end);
                if (!view.Jobs()[row].result) view.Apply(row, Result(3, "failed"));
            }
            EXPECT_EQ(view.Finish(), c.status);
            if (mode == JobsView::Mode::kPlain) {
                auto lines = written.ErrLines();
                // The plain phase lines are the lone job's: not this test's.
                std::erase_if(lines, [](const std::string& l) {
                    return l.find("Connecting") != std::string::npos;
                });
                EXPECT_EQ(lines, c.errLines);
            } else {
                const auto out = written.OutLines();
                ASSERT_FALSE(out.empty());
                EXPECT_EQ(out.back(), R"({"event":"totals",)" + c.totals + "}");
            }
        }
    }
}

// On a terminal the count stays under the rows at every redraw.
TEST(StationView, TheCountStaysOnTheTerminal) {
    Written written;
    JobsView view(written.err(), written.out(), JobsView::Mode::kTerminal, {}, 80,
                  [] { return 4; });
    view.KeepCounts();
    for (const char* port : {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3"}) {
        const std::size_t row = view.Row(port);
        view.Apply(row, Result(0, "done"));
        view.Note(std::string(port) + " plugged in");
    }
    std::fflush(written.err());
    const auto lines = written.ErrLines();
    ASSERT_FALSE(lines.empty());
    // The last block: as many rows as fit, then the count.
    EXPECT_NE(lines.back().find("flashed 4, failed 0"), std::string::npos) << lines.back();
    EXPECT_NE(lines[lines.size() - 2].find("more ports"), std::string::npos)
        << lines[lines.size() - 2];
}

}  // namespace
