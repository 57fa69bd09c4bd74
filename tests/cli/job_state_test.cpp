// What velstro-cli makes of a job's events: the JSON form a job process
// sends and its parent reads back, what each port's line says at the end,
// the total, and the exit status.

#include "cli/job_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/jobs_view.h"
#include "cli/json_read.h"
#include "cli/many_ports.h"

namespace {

using velstro::cli::JobEvent;
using velstro::cli::JobState;

// The job as the parent knows it: the events its lines tell, then its
// process's end.
JobState Told(const std::vector<std::string>& lines, int processStatus) {
    JobState job;
    job.port = "/dev/ttyUSB2";
    for (const std::string& line : lines) {
        if (auto e = velstro::cli::ParseJobEvent(line)) velstro::cli::Apply(job, *e);
    }
    JobEvent end{.kind = JobEvent::Kind::kResult};
    end.result = velstro::cli::ProcessResult(processStatus);
    velstro::cli::Apply(job, end);
    return job;
}

// The parent writes again what its jobs wrote: every member must come back
// as it went, or a script reads other numbers with several ports than with
// one.
TEST(JobEvent, JsonLineComesBackAsItWent) {
    const char* lines[] = {
        R"({"event":"phase","t":0.051,"phase":7,"text":"Uploading  : "})",
        R"({"event":"progress","t":0.900,"phase":5,"percent":40,"done":1602,"total":4002,)"
        R"("unit":"bytes","per_second":1800.5,"seconds_left":1.3})",
        R"({"event":"progress","t":8.077,"phase":4,"percent":100,"done":12,"total":12,)"
        R"("unit":"characters","seconds_left":0.0})",
        R"({"event":"progress","t":0.050,"phase":7,"percent":0})",
        R"({"event":"message","t":70.200,"kind":"information","text":"UPLOAD  COMPLEATED !"})",
        R"({"event":"message","t":1.000,"kind":"error","text":"Port Open Error",)"
        R"("detail":"No such port: /dev/x\n\"y\""})",
        R"({"event":"hint","t":5.100,"phase":2,"text":"No answer from the device for 5 s"})",
        R"({"event":"warning","t":0.002,"text":"app.bin: 40,960 bytes"})",
        R"({"event":"result","t":70.300,"exit_status":0,"outcome":"done"})",
        R"({"event":"result","t":3.000,"exit_status":130,"outcome":"interrupted",)"
        R"("signal":"SIGINT"})",
        R"({"event":"result","t":0.000,"exit_status":1,"outcome":"port-error","reason":"gone"})",
    };
    for (const std::string line : lines) {
        const auto e = velstro::cli::ParseJobEvent(line);
        ASSERT_TRUE(e.has_value()) << "expected an event in " << line;
        EXPECT_EQ(velstro::cli::JsonLine(*e), line);
    }
    for (const char* other : {"not json", "{}", R"({"event":"lunch","t":1})"}) {
        EXPECT_FALSE(velstro::cli::ParseJobEvent(other).has_value()) << other;
    }
}

struct JobCase {
    const char* name;
    std::vector<std::string> lines;
    int processStatus;  // the process's own exit status
    std::string result;
    int exitStatus;
};

void PrintTo(const JobCase& c, std::ostream* os) {
    *os << c.name;
}

class JobEnd : public ::testing::TestWithParam<JobCase> {};

TEST_P(JobEnd, SaysWhatBecameOfTheJob) {
    const JobCase& c = GetParam();
    const JobState job = Told(c.lines, c.processStatus);
    EXPECT_EQ(velstro::cli::ResultText(job), c.result);
    EXPECT_EQ(velstro::cli::WorstStatus({job}), c.exitStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, JobEnd,
    ::testing::Values(
        JobCase{"Completed",
                {R"({"event":"phase","t":0.1,"phase":2,"text":"Connecting..."})",
                 R"({"event":"message","t":70,"kind":"information","text":"UPLOAD  COMPLEATED !"})",
                 R"({"event":"result","t":70.1,"exit_status":0,"outcome":"done"})"},
                0,
                "flashed",
                0},
        JobCase{
            "FirstErrorIsTheCause",
            {R"({"event":"message","t":9,"kind":"error","text":"Erase Error !!"})",
             R"({"event":"message","t":9,"kind":"error","text":"[E-90]  Upload in compleat !"})",
             R"({"event":"result","t":9.1,"exit_status":3,"outcome":"failed"})"},
            3,
            "Erase Error !!",
            3},
        JobCase{
            "PortNotOpenedWithItsReason",
            {R"({"event":"message","t":0,"kind":"error","text":"Port Open Error","detail":"no such port"})",
             R"({"event":"result","t":0,"exit_status":1,"outcome":"port-error","reason":"no such port"})"},
            1,
            "Port Open Error: no such port",
            1},
        JobCase{
            "Interrupted",
            {R"({"event":"result","t":3,"exit_status":130,"outcome":"interrupted","signal":"SIGINT"})"},
            130,
            "interrupted by SIGINT",
            130},
        JobCase{
            "TimedOut",
            {R"({"event":"message","t":1,"kind":"error","text":"No answer from the device for 1 s"})",
             R"({"event":"result","t":1,"exit_status":3,"outcome":"timeout"})"},
            3,
            "No answer from the device for 1 s",
            3},
        JobCase{"RefusedBeforeItRan",
                {R"({"event":"result","t":0,"exit_status":2,"outcome":"usage",)"
                 R"("reason":"Cannot write the trace to t.log: Permission denied"})"},
                2,
                "Cannot write the trace to t.log: Permission denied",
                2},
        // A job that dies, or says nothing a JSON reader takes, never counts
        // as flashed, whatever its process's status.
        JobCase{"EndedWithoutAResult",
                {R"({"event":"phase","t":0.1,"phase":2,"text":"Connecting..."})", "not json"},
                0,
                "the job ended without a result (exit status 0)",
                3},
        JobCase{"KilledWithoutAResult",
                {},
                137,
                "the job ended without a result (exit status 137)",
                137}),
    [](const auto& c) { return std::string(c.param.name); });

// The job run in this process: its result from how the run ended.
TEST(JobState, RunResultFollowsHowTheRunEnded) {
    auto run = [](std::vector<JobEvent> events, velstro::cli::JobEnd end) {
        JobState job;
        for (const JobEvent& e : events) velstro::cli::Apply(job, e);
        return velstro::cli::RunResult(job, end);
    };
    const JobEvent finished{.kind = JobEvent::Kind::kPhase, .phase = 9, .text = "Upload Finished"};
    const JobEvent lost{.kind = JobEvent::Kind::kMessage,
                        .text = "[E-91]  Port connection lost !",
                        .detail = "the line hung up",
                        .error = true};
    const JobEvent silence{
        .kind = JobEvent::Kind::kMessage, .text = "No answer from the device", .error = true};
    struct Case {
        const char* name;
        std::vector<JobEvent> events;
        velstro::cli::JobEnd end;
        int status;
        std::string outcome, reason, signal;
    } cases[] = {
        {"done", {finished}, {}, 0, "done", "", ""},
        {"failed with the detail as reason", {lost}, {}, 3, "failed", "the line hung up", ""},
        {"port error", {lost}, {.endStatus = 1}, 1, "port-error", "the line hung up", ""},
        {"timeout with its own text",
         {silence},
         {.timedOut = true},
         3,
         "timeout",
         "No answer from the device",
         ""},
        // A signal wins over a phase that had already finished.
        {"interrupted", {finished}, {.signal = 2}, 130, "interrupted", "", "SIGINT"},
    };
    for (const Case& c : cases) {
        const auto r = run(c.events, c.end);
        EXPECT_EQ(r.exitStatus, c.status) << c.name;
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.reason, c.reason) << c.name;
        EXPECT_EQ(r.signal, c.signal) << c.name;
    }
}

TEST(JobState, CancelTextSaysWhatBecameOfTheDevice) {
    struct Case {
        std::vector<int> phases;
        std::string text;
    } cases[] = {
        {{}, "Cancelled (SIGINT) before the port was opened: the device was not touched."},
        {{2, 3}, "Cancelled (SIGINT) while \"Connect OK!\": the device's flash was not touched."},
        {{2, 3, 5, 6, 4, 7},
         "Cancelled (SIGINT) while \"Uploading  : \": the device's flash may be erased or half "
         "written; run the upload again."},
    };
    for (const Case& c : cases) {
        JobState job;
        for (int phase : c.phases) {
            velstro::cli::Apply(job, JobEvent{.kind = JobEvent::Kind::kPhase, .phase = phase});
        }
        EXPECT_EQ(velstro::cli::CancelText(job, 2), c.text);
    }
}

TEST(JobState, TotalNamesEveryDeviceThatWasNotFlashed) {
    std::vector<JobState> jobs;
    for (const char* port : {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3"}) {
        const bool fails = std::string(port) == "/dev/ttyUSB2";
        jobs.push_back(Told({fails ? R"({"event":"message","kind":"error","text":"Erase Error !!"})"
                                   : R"({"event":"phase","phase":9})",
                             fails ? R"({"event":"result","exit_status":3,"outcome":"failed"})"
                                   : R"({"event":"result","exit_status":0,"outcome":"done"})"},
                            fails ? 3 : 0));
        jobs.back().port = port;
    }
    EXPECT_EQ(velstro::cli::TotalLine(jobs),
              "3 of 4 devices flashed; /dev/ttyUSB2: Erase Error !!");
    EXPECT_EQ(velstro::cli::WorstStatus(jobs), 3);
}

// A job's warning is shown for its port and is no failure of it.
TEST(JobState, WarningIsNoFailure) {
    const JobState job = Told({R"({"event":"warning","t":0.001,"text":"app.bin: 40,960 bytes"})",
                               R"({"event":"result","exit_status":0,"outcome":"done"})"},
                              0);
    EXPECT_EQ(job.notices, std::vector<std::string>{"app.bin: 40,960 bytes"});
    EXPECT_TRUE(velstro::cli::Flashed(job));
}

TEST(JobState, WorstStatusIsTheHighest) {
    const std::vector<JobState> jobs = {
        Told({}, 1), Told({R"({"event":"result","exit_status":0,"outcome":"done"})"}, 0),
        Told({}, 3)};
    EXPECT_EQ(velstro::cli::WorstStatus(jobs), 3);
}

TEST(PortLogPaths, TraceFilesAreNamedAfterTheirPortsAndNeverShared) {
    struct Case {
        const char* name;
        std::vector<std::string> ports;
        std::vector<std::string> expected;
    } cases[] = {
        {"plain names",
         {"/dev/ttyUSB0", "COM3", "/dev/serial/by-id/usb-FTDI x"},
         {"t.log.ttyUSB0", "t.log.COM3", "t.log.usb-FTDI_x"}},
        {"one name in two folders", {"/a/ttyS0", "/b/ttyS0"}, {"t.log.ttyS0.1", "t.log.ttyS0.2"}},
        // A job's number is no name of its own: a port called "1" keeps
        // its file.
        {"a port named like a number",
         {"/a/1", "/b/1", "/dev/pts/1.2"},
         {"t.log.1.1", "t.log.1.2", "t.log.1.2.3-2"}},
        {"names alike but for case",
         {"/a/ttyACM0", "/b/TTYACM0"},
         {"t.log.ttyACM0.1", "t.log.TTYACM0.2"}},
        {"names alike once made plain",
         {"/dev/tty:1", "/dev/tty?1"},
         {"t.log.tty_1.1", "t.log.tty_1.2"}},
        {"a Windows path", {"\\\\.\\COM9"}, {"t.log.COM9"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velstro::cli::PortLogPaths("t.log", c.ports), c.expected) << c.name;
    }
}

}  // namespace
