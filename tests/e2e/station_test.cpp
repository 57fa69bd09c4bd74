// velstro-cli --watch as a production station, its adapters plugged in and
// out by a script of events over simulated devices: each adapter plugged in
// gets one job, byte-exact; one there at the start only when asked; one
// pulled mid-job fails with the engine's message; a port plugged in again
// gets a new job; an end signal ends with the totals and the status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "cli/json_read.h"
#include "platform/unique_fd.h"
#include "sim/device.h"
#include "tests/e2e/cli_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/pattern_bytes.h"

namespace {

using namespace std::chrono_literals;
using velstro::sim::DeviceConfig;
using velstro::sim::Step;
using velstro::test::Lines;
using velstro::test::Text;

class Station : public ::testing::Test {
  protected:
    void SetUp() override {
        loader = velstro::test::PatternBytes(1500, 41);
        image = velstro::test::PatternBytes(262144, 42);
        loaderPath = velstro::test::WriteTempFile("station-loader.bin", loader);
        imagePath = velstro::test::WriteTempFile("station-image.bin", image);
        events = ::testing::TempDir() + "station-events." + std::to_string(::getpid());
        ::unlink(events.c_str());
        ASSERT_EQ(::mkfifo(events.c_str(), 0600), 0) << "expected a FIFO at " << events;
        // Held open for writing: what is written waits for the station.
        writer.reset(::open(events.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(writer.valid());
    }
    void TearDown() override { ::unlink(events.c_str()); }

    velstro::sim::Device& AddDevice(DeviceConfig config = {}) {
        devices.push_back(std::make_unique<velstro::sim::Device>(config));
        std::string error;
        EXPECT_TRUE(devices.back()->Start(&error)) << "expected a simulated device: " << error;
        return *devices.back();
    }

    void Tell(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(writer.get(), text.data(), text.size()),
                  static_cast<ssize_t>(text.size()));
    }

    void StartStation(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--watch",  "--watch-events", events,    "--loader",
                                         loaderPath, "--image",        imagePath, "--json"};
        args.insert(args.end(), extra.begin(), extra.end());
        cli = std::make_unique<velstro::test::ChildProcess>(VELSTRO_CLI_PATH, args);
        ASSERT_TRUE(cli->started());
        // The station is watching once it says so.
        ASSERT_TRUE(cli->WaitForStderr("Ctrl-C ends", 10s)) << cli->err();
    }

    // Ends the station as an operator does; returns its status.
    int End(int signal = SIGINT) {
        cli->Signal(signal);
        return cli->Wait(60s);
    }

    // The device holds the image once the station has told that many
    // results (the device has its last frame a moment before the job ends).
    void ExpectFlashed(const velstro::sim::Device& device, std::size_t results) {
        ASSERT_TRUE(cli->WaitForStdout(R"("event":"result")", results, 30s)) << cli->err();
        for (const auto& job : device.jobs()) {
            EXPECT_TRUE(job.completed());
            EXPECT_TRUE(job.flash == image) << "the flash differs from the image";
        }
    }

    // The station's JSON lines: each must be one.
    std::vector<velstro::cli::JsonMembers> Json() const {
        std::vector<velstro::cli::JsonMembers> all;
        for (const std::string& line : Lines(cli->out())) {
            auto o = velstro::cli::ParseFlatJson(line);
            EXPECT_TRUE(o) << "expected JSON, got: " << line;
            if (o) all.push_back(*o);
        }
        return all;
    }

    std::string Totals() const {
        const auto lines = Lines(cli->out());
        return lines.empty() ? std::string() : lines.back();
    }

    std::vector<std::unique_ptr<velstro::sim::Device>> devices;
    std::unique_ptr<velstro::test::ChildProcess> cli;
    std::vector<std::uint8_t> loader, image;
    std::string loaderPath, imagePath, events;
    velstro::platform::UniqueFd writer;
};

TEST_F(Station, AnAdapterThereAtTheStartIsFlashedOnlyWhenAsked) {
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "--watch-present" : "without --watch-present");
        devices.clear();
        velstro::sim::Device& device = AddDevice();
        Tell("present " + device.slavePath() + " /dev/serial/by-id/usb-test-present");
        StartStation(present ? std::vector<std::string>{"--watch-present"}
                             : std::vector<std::string>{});
        if (present) {
            ExpectFlashed(device, 1);
        } else {
            ASSERT_TRUE(cli->WaitForStderr("plugged in already", 10s)) << cli->err();
        }
        EXPECT_EQ(End(), 0) << cli->err();
        EXPECT_EQ(device.jobs().size(), present ? 1u : 0u);
        EXPECT_EQ(Totals(), present
                                ? R"({"event":"totals","flashed":1,"failed":0,"exit_status":0})"
                                : R"({"event":"totals","flashed":0,"failed":0,"exit_status":0})");
    }
}

TEST_F(Station, TwoAdaptersOneAfterTheOtherAreBothFlashedAndTold) {
    velstro::sim::Device& first = AddDevice();
    velstro::sim::Device& second = AddDevice();
    StartStation();
    Tell("add " + first.slavePath() + " /dev/serial/by-id/usb-FTDI_first");
    ExpectFlashed(first, 1);
    Tell("remove " + first.slavePath());
    Tell("add " + second.slavePath());
    ExpectFlashed(second, 2);
    EXPECT_EQ(End(), 0) << cli->err();

    int added = 0, removed = 0, done = 0;
    for (const auto& o : Json()) {
        if (Text(o, "event") == "adapter") {
            (Text(o, "action") == "added" ? added : removed) += 1;
            if (Text(o, "port") == first.slavePath()) {
                EXPECT_EQ(Text(o, "stable_name"), "/dev/serial/by-id/usb-FTDI_first");
            }
        }
        if (Text(o, "event") == "result" && Text(o, "outcome") == "done") ++done;
    }
    EXPECT_EQ(added, 2) << cli->out();
    EXPECT_EQ(removed, 1) << cli->out();
    EXPECT_EQ(done, 2) << cli->out();
    EXPECT_EQ(Totals(), R"({"event":"totals","flashed":2,"failed":0,"exit_status":0})");
}

// The operator's round: a board pulled mid-job, the same port plugged in
// again with the next board, which gets a job of its own.
TEST_F(Station, APortPulledMidJobFailsAndGetsANewJobWhenPluggedInAgain) {
    DeviceConfig pulled;
    pulled.hangUpAt = velstro::sim::StepPoint{Step::kFrame, 200};
    velstro::sim::Device& board = AddDevice(pulled);
    velstro::sim::Device& next = AddDevice();
    StartStation();
    Tell("add " + board.slavePath());
    ASSERT_TRUE(board.WaitForEnd(30s));
    Tell("remove " + board.slavePath());
    ASSERT_TRUE(cli->WaitForStderr("[E-91]  Port connection lost !", 30s)) << cli->err();
    ASSERT_TRUE(cli->WaitForStderr("unplugged", 10s)) << cli->err();
    // The same port again: here a new device takes the old one's place.
    Tell("add " + next.slavePath());
    Tell("remove " + next.slavePath());
    Tell("add " + next.slavePath());
    // A port in a job is never started twice: the adapter that came again
    // during the job gets one job more after it, not beside it.
    ExpectFlashed(next, 3);  // the pulled board's result, then two
    EXPECT_EQ(End(), 3) << cli->err();
    EXPECT_EQ(Totals(), R"({"event":"totals","flashed":2,"failed":1,"exit_status":3})");
}

TEST_F(Station, OneBoardAfterAnotherOnTheSamePortEachGetAJob) {
    velstro::sim::Device& port = AddDevice();  // serves job after job
    StartStation();
    for (std::size_t board = 1; board <= 2; ++board) {
        Tell("add " + port.slavePath());
        ExpectFlashed(port, board);
        Tell("remove " + port.slavePath());
    }
    EXPECT_EQ(End(), 0) << cli->err();
    EXPECT_EQ(Totals(), R"({"event":"totals","flashed":2,"failed":0,"exit_status":0})");
}

TEST_F(Station, AnEndSignalCancelsTheRunningJobAndEndsWithTheTotals) {
    DeviceConfig slow;
    slow.paced = true;
    velstro::sim::Device& device = AddDevice(slow);
    StartStation();
    Tell("add " + device.slavePath());
    ASSERT_TRUE(device.WaitForStep({Step::kFrame, 2}, 60s)) << cli->err();
    EXPECT_EQ(End(SIGINT), 130) << cli->err();
    EXPECT_EQ(Totals(), R"({"event":"totals","flashed":0,"failed":1,"exit_status":130})");
    bool interrupted = false;
    for (const auto& o : Json()) {
        interrupted =
            interrupted || (Text(o, "event") == "result" && Text(o, "outcome") == "interrupted");
    }
    EXPECT_TRUE(interrupted) << cli->out();
    // The port was released: the device saw the line close.
    EXPECT_TRUE(device.WaitUntil([](const auto& s) { return s.jobsEnded == 1; }, 10s));
}

// Files every job would refuse stop the station before it waits: no board
// is plugged in for nothing, and the message is the job's own.
TEST_F(Station, FilesAJobWouldRefuseEndTheStationBeforeItWaits) {
    const std::string missing = ::testing::TempDir() + "station-no-such-image.bin";
    velstro::test::ChildProcess station(
        VELSTRO_CLI_PATH,
        {"--watch", "--watch-events", events, "--loader", loaderPath, "--image", missing});
    ASSERT_TRUE(station.started());
    EXPECT_EQ(station.Wait(30s), 3) << station.err();
    EXPECT_NE(station.err().find("Application Program"), std::string::npos)
        << "expected the job's message for the image, got:\n"
        << station.err();
    EXPECT_EQ(station.err().find("Ctrl-C ends"), std::string::npos)
        << "expected no wait for adapters:\n"
        << station.err();
}

}  // namespace
