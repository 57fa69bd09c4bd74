// How velstro-cli sums up jobs on several ports from their JSON lines: what
// each port's line says at the end, the total, and the exit status.

#include "cli/port_jobs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/many_ports.h"
#include "cli/many_ports_view.h"

namespace {

using velstro::cli::ApplyJobLine;
using velstro::cli::PortJob;

// One job's story: the lines its process wrote, the status the process exited with, the summary
// ResultText should give, and the status WorstStatus should report for it alone.
struct JobCase {
    const char* name;
    std::vector<std::string> lines;
    int processStatus;  // the process's own exit status
    std::string result;
    // This can differ from processStatus. A job with no result line and a zero process status must
    // still report 3, as EndedWithoutAResult shows.
    int exitStatus;
};

// Lets gtest print a failing case by its name rather than dumping its fields.
void PrintTo(const JobCase& c, std::ostream* os) {
    *os << c.name;
}

class PortJobEnd : public ::testing::TestWithParam<JobCase> {};

TEST_P(PortJobEnd, SaysWhatBecameOfTheJob) {
    const JobCase& c = GetParam();
    PortJob job;
    job.port = "/dev/ttyUSB2";
    for (const std::string& line : c.lines) ApplyJobLine(job, line);
    // EndJob comes after every line has been applied, so the result line it may have seen and the
    // process status are both known when the job is closed.
    velstro::cli::EndJob(job, c.processStatus);
    EXPECT_EQ(velstro::cli::ResultText(job), c.result);
    EXPECT_EQ(velstro::cli::WorstStatus({job}), c.exitStatus);
}

// From these cases, the first error message is taken as the cause and later errors are ignored. An
// information message is no failure. A detail is joined to its text with ": ". An interrupted job
// names its signal. A job with no result line reports its process status in the text.
INSTANTIATE_TEST_SUITE_P(
    Jobs, PortJobEnd,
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

// Each port gets one progress or error line, then a result line. Only the third port (index 2)
// fails.
TEST(PortJobs, TotalNamesEveryDeviceThatWasNotFlashed) {
    std::vector<PortJob> jobs(4);
    const char* ports[] = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3"};
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].port = ports[i];
        ApplyJobLine(jobs[i], i == 2
                                  ? R"({"event":"message","kind":"error","text":"Erase Error !!"})"
                                  : R"({"event":"phase","phase":9})");
        ApplyJobLine(jobs[i], i == 2 ? R"({"event":"result","exit_status":3,"outcome":"failed"})"
                                     : R"({"event":"result","exit_status":0,"outcome":"done"})");
    }
    // The total counts the flashed jobs out of all of them, then lists each failed port with its
    // cause.
    EXPECT_EQ(velstro::cli::TotalLine(jobs),
              "3 of 4 devices flashed; /dev/ttyUSB2: Erase Error !!");
    EXPECT_EQ(velstro::cli::WorstStatus(jobs), 3);
}

// A job's warning is shown for its port and is no failure of it.
TEST(PortJobs, WarningIsShownAndTheJobStillCounts) {
    // A warning line is not recorded as a failure. ApplyJobLine hands back its text so the caller
    // can show it for the port.
    PortJob job;
    const std::string text =
        "app.bin: 40,960 bytes; the other 221,184 bytes of the flash stay erased (0xFF)";
    EXPECT_EQ(ApplyJobLine(job, R"({"event":"warning","t":0.001,"text":")" + text + "\"}"), text);
    ApplyJobLine(job, R"({"event":"result","exit_status":0,"outcome":"done"})");
    EXPECT_EQ(job.failure, "");
    EXPECT_EQ(job.exitStatus, 0);
}

// The statuses here are 1, 0 and 3. The first and last come from EndJob alone with no lines, the
// middle from a result line. The highest, 3, is expected.
TEST(PortJobs, WorstStatusIsTheHighest) {
    std::vector<PortJob> jobs(3);
    velstro::cli::EndJob(jobs[0], 1);
    ApplyJobLine(jobs[1], R"({"event":"result","exit_status":0,"outcome":"done"})");
    velstro::cli::EndJob(jobs[2], 3);
    EXPECT_EQ(velstro::cli::WorstStatus(jobs), 3);
}

// Each trace file is the base name, a dot, and the last part of the port path. A space, ':' and
// '?' each become '_'. When two ports would share a name, even one differing only in case, each
// gets its 1-based job position appended. A name that would still clash with another file, as in
// the third case, gets more appended until none is shared.
TEST(PortJobs, TraceFilesAreNamedAfterTheirPortsAndNeverShared) {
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velstro::cli::PortLogPaths("t.log", c.ports), c.expected) << c.name;
    }
}

// Scripts sort the jobs' lines by their port: each must stay one valid JSON
// object whatever the port is called.
TEST(ManyPortsView, EveryJsonLineCarriesItsPort) {
    // A port name holding a quote and a backslash, to check that the port member is escaped in
    // every line.
    const std::vector<std::string> ports = {"/dev/ttyUSB0", "COM\"3\\"};
    char* text = nullptr;
    std::size_t size = 0;
    // The view's JSON output is collected in memory, while its other stream goes to a temporary
    // file.
    std::FILE* out = open_memstream(&text, &size);
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out != nullptr && err != nullptr);
    {
        velstro::cli::ManyPortsView view(err, out, velstro::cli::ManyPortsView::Mode::kJson, ports,
                                         0);
        // Job 1's line is sent before job 0's, and the expected output keeps that arrival order.
        // Each line gets a "port" member put in front of its own members.
        view.JobLine(1, R"({"event":"phase","t":0.1,"phase":2,"text":"Connecting..."})");
        // An empty object still gains its port, giving a line with only that member.
        view.JobLine(0, "{}");
        // Job 1 ends with status 139 and no result line. The view writes a failed result for it
        // itself, and Finish returns the worst status.
        view.JobEnded(1, 139);
        EXPECT_EQ(view.Finish(), 139);
    }
    // open_memstream sets text and size only once the stream is flushed or closed, so it must be
    // closed before they are read.
    std::fclose(out);
    std::fclose(err);
    const std::string written(text, size);
    // The buffer was allocated by open_memstream and is the caller's to free.
    std::free(text);
    const char* expected[] = {
        R"({"port":"COM\"3\\","event":"phase","t":0.1,"phase":2,"text":"Connecting..."})",
        R"({"port":"/dev/ttyUSB0"})",
        (R"({"port":"COM\"3\\","event":"result","exit_status":139,"outcome":"failed",)"
         R"j("reason":"the job ended without a result (exit status 139)"})j"),
    };
    std::size_t start = 0;
    // Walks the output one newline-ended line at a time. A missing line stops the test rather than
    // reading past the end.
    for (const char* line : expected) {
        std::size_t end = written.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "expected the line " << line << " in:\n" << written;
        EXPECT_EQ(written.substr(start, end - start), line);
        EXPECT_TRUE(velstro::cli::ParseFlatJson(written.substr(start, end - start))) << line;
        start = end + 1;
    }
}

}  // namespace
