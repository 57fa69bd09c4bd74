// velstro-cli flashing several simulated devices at once: every device gets
// the image or the failure is named, the output says which port each line is
// about, the exit status is the worst, and an ending signal releases every
// port.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "cli/json_read.h"
#include "platform/serial_port.h"
#include "records/record_store.h"
#include "sim/device.h"
#include "tests/e2e/cli_fixture.h"
#include "tests/platform/pty_pair.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/pattern_bytes.h"

namespace {

using namespace std::chrono_literals;
using velstro::sim::DeviceConfig;
using velstro::sim::Step;
using velstro::sim::StepPoint;

// A path assumed not to exist, so the program reports it with Port Open Error.
constexpr const char* kMissingPort = "/dev/velstro-test-no-such-port";

using velstro::test::Lines;

class ManyPorts : public ::testing::Test {
  protected:
    // A loader of 1500 bytes and an image of exactly 262,144 bytes, so a completed flash equals
    // image with no padding.
    void SetUp() override {
        loader = velstro::test::PatternBytes(1500, 31);
        image = velstro::test::PatternBytes(262144, 32);
        loaderPath = velstro::test::WriteTempFile("many-loader.bin", loader);
        imagePath = velstro::test::WriteTempFile("many-image.bin", image);
    }

    // Starts one device per config and records its slave path at the same index, so ports[i]
    // belongs to devices[i]. A failed start ends only this helper, not the test.
    void StartDevices(const std::vector<DeviceConfig>& configs) {
        for (const DeviceConfig& config : configs) {
            devices.push_back(std::make_unique<velstro::sim::Device>(config));
            std::string error;
            ASSERT_TRUE(devices.back()->Start(&error)) << "expected a simulated device: " << error;
            ports.push_back(devices.back()->slavePath());
        }
    }

    // Adds one --port pair per entry in ports, in order, then the extra arguments, so a port
    // pushed after StartDevices (such as kMissingPort) is passed too.
    std::vector<std::string> Arguments(std::vector<std::string> extra) const {
        std::vector<std::string> args = {"--loader", loaderPath, "--image", imagePath};
        for (const std::string& port : ports) args.insert(args.end(), {"--port", port});
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Waits up to 30 s for the first ended job on devices[index], then checks that it completed
    // and that its flash equals image.
    void ExpectFlashed(std::size_t index) {
        auto& device = *devices[index];
        ASSERT_TRUE(device.WaitForJobs(1, 30s)) << "expected a job to end on " << ports[index];
        auto job = device.jobs().front();
        EXPECT_TRUE(job.completed()) << ports[index];
        EXPECT_TRUE(job.flash == image) << "the flash on " << ports[index] << " differs";
    }

    // devices and ports are parallel, though ports may hold more entries than there are devices.
    std::vector<std::unique_ptr<velstro::sim::Device>> devices;
    std::vector<std::string> ports;
    std::vector<std::uint8_t> loader, image;
    std::string loaderPath, imagePath;
};

TEST_F(ManyPorts, EveryDeviceGetsTheImageAndEveryJsonLineNamesItsPort) {
    // Three devices with default configs.
    StartDevices({{}, {}, {}});
    velstro::test::ChildProcess cli(VELSTRO_CLI_PATH, Arguments({"--json"}));
    ASSERT_TRUE(cli.started());
    EXPECT_EQ(cli.Wait(120s), 0) << cli.err();
    for (std::size_t i = 0; i < ports.size(); ++i) ExpectFlashed(i);

    std::set<std::string> done;
    for (const std::string& line : Lines(cli.out())) {
        auto o = velstro::cli::ParseFlatJson(line);
        ASSERT_TRUE(o) << "expected JSON, got: " << line;
        // The totals end the output, about no port.
        if (velstro::test::Text(*o, "event") == "totals") {
            // Compared as exact text, so the key order and spacing of the totals line are part of
            // the check.
            EXPECT_EQ(line, R"({"event":"totals","flashed":3,"failed":0,"exit_status":0})");
            continue;
        }
        std::string port = velstro::test::Text(*o, "port");
        EXPECT_NE(std::find(ports.begin(), ports.end(), port), ports.end())
            << "expected one of the ports in: " << line;
        // A set, so a port counts once however many done results it has; the three ports need
        // three distinct entries.
        if (velstro::test::Text(*o, "event") == "result" &&
            velstro::test::Text(*o, "outcome") == "done")
            done.insert(port);
    }
    EXPECT_EQ(done.size(), ports.size()) << cli.out();
    // The last line on standard error is the human-readable summary.
    EXPECT_EQ(Lines(cli.err()).back(), "3 of 3 devices flashed") << cli.err();
}

TEST_F(ManyPorts, FailuresAreNamedByPortAndTheWorstStatusIsTheProgramsOwn) {
    DeviceConfig hangsUp;
    // Device 1 hangs up at frame 100 and a missing port is added third. One of three succeeds, and
    // 3 is the worst status among the three jobs.
    hangsUp.hangUpAt = StepPoint{Step::kFrame, 100};
    StartDevices({{}, hangsUp});
    ports.push_back(kMissingPort);
    // Not a terminal: plain lines, each with its port.
    velstro::test::ChildProcess cli(VELSTRO_CLI_PATH, Arguments({}));
    ASSERT_TRUE(cli.started());
    EXPECT_EQ(cli.Wait(120s), 3) << cli.err();
    ExpectFlashed(0);

    std::vector<std::string> lines = Lines(cli.err());
    ASSERT_FALSE(lines.empty());
    const std::string& total = lines.back();
    // The summary starts with the count and then names each failure, each after "; " with its
    // port.
    EXPECT_EQ(total.rfind("1 of 3 devices flashed; " + ports[1] + ": ", 0), 0u) << total;
    EXPECT_NE(total.find(std::string("; ") + kMissingPort + ": Port Open Error"), std::string::npos)
        << total;
    // Every other line on standard error must start with one of the ports followed by ": ".
    for (const std::string& line : lines) {
        if (line == total) continue;
        bool prefixed = false;
        for (const std::string& port : ports) prefixed |= line.rfind(port + ": ", 0) == 0;
        EXPECT_TRUE(prefixed) << "expected a port in front of: " << line;
    }
    EXPECT_NE(cli.err().find(ports[0] + ": flashed\n"), std::string::npos) << cli.err();
}

TEST_F(ManyPorts, AnEndingSignalCancelsEveryJobAndReleasesEveryPort) {
    DeviceConfig paced;
    paced.paced = true;
    // Both devices are paced and awaited at frame 2, so both jobs are running when SIGTERM is
    // sent.
    StartDevices({paced, paced});
    velstro::test::ChildProcess cli(VELSTRO_CLI_PATH, Arguments({"--json"}));
    ASSERT_TRUE(cli.started());
    for (auto& device : devices) {
        ASSERT_TRUE(device->WaitForStep(StepPoint{Step::kFrame, 2}, 60s))
            << "expected each job to reach frame 2; stderr:\n"
            << cli.err();
    }
    cli.Signal(SIGTERM);
    // 128 plus SIGTERM (15).
    EXPECT_EQ(cli.Wait(30s), 143) << cli.err();
    std::set<std::string> interrupted;
    for (const std::string& line : Lines(cli.out())) {
        auto o = velstro::cli::ParseFlatJson(line);
        // Lines that are not JSON are skipped here.
        if (o && velstro::test::Text(*o, "outcome") == "interrupted")
            interrupted.insert(velstro::test::Text(*o, "port"));
    }
    for (const std::string& port : ports) {
        // Each port needs exactly one interrupted result and must open again afterwards.
        EXPECT_EQ(interrupted.count(port), 1u)
            << "expected the job on " << port << " interrupted:\n"
            << cli.out();
        auto again = velstro::platform::OpenSerialPort(port);
        EXPECT_TRUE(again.port) << "expected " << port << " released: " << again.detail;
    }
}

// A parent killed outright runs no code of its own: its jobs must still end
// and let go of their ports, not flash on or wait on a silent device for ever.
TEST_F(ManyPorts, AKilledParentTakesItsJobsWithIt) {
    DeviceConfig paced;
    paced.paced = true;
    DeviceConfig silent;
    // Device 1 goes silent after sync, so its job is left waiting for an answer when the parent
    // dies.
    silent.silentAt = StepPoint{Step::kAfterSync, 0};
    StartDevices({paced, silent});
    velstro::test::ChildProcess cli(VELSTRO_CLI_PATH, Arguments({"--json"}));
    ASSERT_TRUE(cli.started());
    ASSERT_TRUE(devices[0]->WaitForStep(StepPoint{Step::kFrame, 2}, 60s)) << cli.err();
    ASSERT_TRUE(devices[1]->WaitForStep(StepPoint{Step::kAfterSync, 0}, 60s)) << cli.err();
    // SIGKILL cannot be caught, so no code in the parent runs after this; Wait reports 128 + 9.
    cli.Signal(SIGKILL);
    EXPECT_EQ(cli.Wait(30s), 128 + SIGKILL);
    for (const std::string& port : ports) {
        // The jobs end on their own time: wait for the port, not for a clock.
        bool released = false;
        std::string detail;
        // Up to 300 tries 100 ms apart, about 30 s in all, stopping at the first open that
        // succeeds.
        for (int tries = 0; tries < 300 && !released; ++tries) {
            auto again = velstro::platform::OpenSerialPort(port);
            released = again.port != nullptr;
            detail = again.detail;
            if (!released) std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(released) << "expected " << port << " released: " << detail;
    }
    // The job was waited to frame 2 before the kill; staying under 512 frames shows it stopped
    // rather than running on.
    EXPECT_LT(devices[0]->currentJob().framesReceived, 512)
        << "the job flashed on after its parent was killed";
}

// The job process of this program's child on `port`, found by its command
// line among the children; -1 when there is none.
pid_t JobProcessOn(pid_t parent, const std::string& port) {
    // Each entry under /proc whose name is all digits is a process id.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string statText((std::istreambuf_iterator<char>(stat)), {});
        // The command name in stat sits in parentheses and may itself hold spaces or ')', so the
        // last ')' marks its end; the state and the parent id follow.
        const std::size_t close = statText.rfind(')');
        if (close == std::string::npos) continue;
        // close + 2 skips the ')' and the space after it.
        std::istringstream rest(statText.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid != parent) continue;
        std::ifstream cmdline(entry.path() / "cmdline");
        std::string args((std::istreambuf_iterator<char>(cmdline)), {});
        // cmdline ends each argument with a NUL. Wrapping port in NULs matches it only as a whole
        // argument after another one, never as part of a longer path.
        if (args.find(std::string(1, '\0') + port + std::string(1, '\0')) != std::string::npos) {
            // The first matching child is returned.
            return static_cast<pid_t>(std::stol(name));
        }
    }
    return -1;
}

// A job process killed outright writes no row of its own: the parent writes
// it, so that the record shows every board the station touched.
TEST_F(ManyPorts, AJobKilledOutrightStillGetsItsRow) {
    DeviceConfig silent;
    silent.silentAt = StepPoint{Step::kAfterSync, 0};
    StartDevices({{}, silent});
    const std::string db = ::testing::TempDir() + "/velstro-many-killed.db";
    // Removed first, so the store holds only this run's rows.
    std::filesystem::remove(db);
    velstro::test::ChildProcess cli(VELSTRO_CLI_PATH, Arguments({"--json", "--record", db}));
    ASSERT_TRUE(cli.started());
    // Device 1 is silent after sync, so its job process is still alive and waiting when it is
    // looked up and killed.
    ASSERT_TRUE(devices[1]->WaitForStep(StepPoint{Step::kAfterSync, 0}, 60s)) << cli.err();
    const pid_t job = JobProcessOn(cli.pid(), ports[1]);
    ASSERT_GT(job, 0) << "expected the job process on " << ports[1];
    // Kills the job process, not the program itself.
    ASSERT_EQ(::kill(job, SIGKILL), 0);
    // The killed job makes the program's own status non-zero.
    EXPECT_NE(cli.Wait(60s), 0) << cli.err();

    std::string error;
    auto store = velstro::records::OpenRecordStore(db, velstro::records::StoreUse::kRead, error);
    ASSERT_TRUE(store) << error;
    std::vector<velstro::records::JobRecord> rows;
    ASSERT_TRUE(store->Read(0, rows, error)) << error;
    // There must be two rows, one per port, even though the killed job could write none itself.
    ASSERT_EQ(rows.size(), 2u) << "expected one row per port:\n" << cli.out();
    std::map<std::string, velstro::records::JobRecord> byPort;
    for (const auto& row : rows) byPort[row.port] = row;
    EXPECT_EQ(byPort[ports[0]].outcome, "done");
    EXPECT_NE(byPort[ports[1]].outcome, "done");
    EXPECT_NE(byPort[ports[1]].exitStatus, 0);
    // The parent's row for the killed job still names the image.
    EXPECT_EQ(byPort[ports[1]].imageName, imagePath);
}

TEST_F(ManyPorts, OnePortUnderTwoNamesIsRefusedBeforeAnyJobStarts) {
    StartDevices({{}});
    const std::string link = ::testing::TempDir() + "/velstro-many-port-link";
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(ports[0].c_str(), link.c_str()), 0);
    std::string slashed = ports[0];
    // Inserts a second '/' before the last one (a/b becomes a//b), giving a different string for
    // the same file.
    slashed.insert(slashed.rfind('/'), "/");
    // The doubled slash and the symlink must each be refused with status 2 before any job starts.
    for (const std::string& other : {slashed, link}) {
        velstro::test::ChildProcess cli(
            VELSTRO_CLI_PATH,
            {"--loader", loaderPath, "--image", imagePath, "--port", ports[0], "--port", other});
        EXPECT_EQ(cli.Wait(30s), 2) << other << ": " << cli.err();
        EXPECT_NE(cli.err().find("are one port (the same device)"), std::string::npos)
            << other << ": " << cli.err();
    }
    ::unlink(link.c_str());
    // The device never received a byte from either run.
    EXPECT_EQ(devices[0]->currentJob().bytesReceived, 0u) << "no job may have started";
}

// Under setsid there is no controlling terminal: only the parent, whose
// standard error is the terminal, can tell it from a device.
TEST_F(ManyPorts, TheProgramsOwnTerminalIsRefusedWithoutAControllingTerminal) {
    StartDevices({{}});
    velstro::test::PtyPair terminal;
    ASSERT_FALSE(terminal.slavePath.empty());
    // The terminal that receives the program's standard error is also passed as a port.
    ports.push_back(terminal.slavePath);
    // Each argument is wrapped in single quotes for the shell, and exec replaces the shell with
    // setsid.
    std::string command = "exec setsid '" + std::string(VELSTRO_CLI_PATH) + "'";
    for (const std::string& arg : Arguments({"--json"})) command += " '" + arg + "'";
    // Opened by the shell before setsid: no session takes it as its terminal.
    command += " 2> '" + terminal.slavePath + "'";
    velstro::test::ChildProcess cli("/bin/sh", {"-c", command});
    // Status 1: device 0 is still flashed and only the terminal port is refused.
    EXPECT_EQ(cli.Wait(60s), 1) << cli.out();
    ExpectFlashed(0);
    bool refused = false;
    for (const std::string& line : Lines(cli.out())) {
        auto o = velstro::cli::ParseFlatJson(line);
        if (!o || velstro::test::Text(*o, "port") != terminal.slavePath) continue;
        // Only result lines for the terminal port count; a later one overrides an earlier one.
        if (velstro::test::Text(*o, "event") == "result") {
            refused = velstro::test::Text(*o, "outcome") == "port-error" &&
                      velstro::test::Text(*o, "reason").find("own terminal") != std::string::npos;
        }
    }
    EXPECT_TRUE(refused) << "expected " << terminal.slavePath << " refused:\n" << cli.out();
    // What reached the terminal is our text only: never a byte for a device.
    std::string shown;
    char buffer[4096];
    ::fcntl(terminal.master.get(), F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = ::read(terminal.master.get(), buffer, sizeof buffer)) > 0;) {
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    // A NUL byte in what reached the terminal is taken as the sign that a job wrote to it.
    EXPECT_EQ(shown.find('\0'), std::string::npos) << "a job wrote to the terminal";
    EXPECT_NE(shown.find("own terminal"), std::string::npos) << shown;
}

}  // namespace
