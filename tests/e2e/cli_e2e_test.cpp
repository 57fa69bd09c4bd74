/*
 * The velstro-cli binary is run end to end against the fixture's simulated device. Most tests
 * start the device, run the CLI with Job()'s arguments, then compare the exit status, the engine's
 * messages picked out of standard error, and what the device ended with. The statuses expected are
 * 0 for a completed job, 1 when the port cannot be opened, 2 for a usage error, 3 for a failed job
 * and 130 after SIGINT. Other tests cover a devsim alias under a COM name, load files placed by
 * address, and the byte trace written with --log.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/serial_port.h"
#include "platform/unique_fd.h"
#include "tests/e2e/cli_fixture.h"
#include "tests/e2e/hang_up_cases.h"
#include "tests/loadfile/record_text.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scoped_runtime_dir.h"

namespace {

using namespace std::chrono_literals;
using velstro::sim::DeviceConfig;
using velstro::sim::Step;
using velstro::sim::StepPoint;
using velstro::test::ChildProcess;

// Matched against whole lines byte for byte, so their spacing and spelling have to stay exactly as
// printed.
const std::vector<std::string> kEngineMessages = {"Port Open Error",
                                                  "Loader file : Open error!",
                                                  "[E-16]  LOADER file size over !",
                                                  "[E-17]  LOADER file size zero !",
                                                  "[E-90]  Upload in compleat !",
                                                  "[E-91]  Port connection lost !",
                                                  "Erase Error !!",
                                                  "Can not open file : Application Program",
                                                  "Upload finished. Checksum :",
                                                  "UPLOAD  COMPLEATED !"};

// The engine's messages among the lines of standard error, in order.
std::vector<std::string> MessagesIn(const std::string& err) {
    std::vector<std::string> found;
    std::istringstream lines(err);
    // A line counts only when it equals a message. A line with more text than the message is
    // skipped, and a message printed twice is found twice, in order.
    for (std::string line; std::getline(lines, line);) {
        for (const auto& m : kEngineMessages) {
            if (line == m) found.push_back(line);
        }
    }
    return found;
}

class CliTest : public velstro::test::CliFixture {};

TEST_F(CliTest, WholeJobPutsTheImageIntoTheDevice) {
    image = velstro::test::PatternBytes(262144 + 777, 5);  // only the first 256 KiB go
    StartDevice();
    EXPECT_EQ(RunCli(Job()), 0) << err;
    EXPECT_EQ(MessagesIn(err), std::vector<std::string>{"UPLOAD  COMPLEATED !"});
    for (const char* text : {"Connecting...", "Transferring loader program !",
                             "Erase :", "Uploading  : ", "Upload Finished"}) {
        EXPECT_NE(err.find(text), std::string::npos)
            << "expected the phase text '" << text << "' in:\n"
            << err;
    }
    // Not a terminal: plain lines, a counting phase's with its percentage
    // after the phase's own text.
    const auto lines = velstro::test::Lines(err);
    // A counting phase's first plain line is expected to be the phase text with "0%" right after
    // it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Uploading  : 0%"), lines.end()) << err;
    auto job = EndedJob();
    EXPECT_TRUE(job.completed());
    EXPECT_EQ(job.loader, loader);
    EXPECT_EQ(job.badFrames, 0);
    EXPECT_TRUE(job.flash == ExpectedFlash()) << "the device's flash differs from the image";
}

class CliFailures : public CliTest,
                    public ::testing::WithParamInterface<velstro::test::HangUpCase> {};

TEST_P(CliFailures, EndsWithItsMessageAndStatus) {
    const auto& c = GetParam();
    DeviceConfig config;
    // The device hangs up at the case's point; each case expects status 3 and exactly its
    // messages, in order.
    config.hangUpAt = c.at;
    StartDevice(config);

    EXPECT_EQ(RunCli(Job()), 3) << err;
    EXPECT_EQ(MessagesIn(err), c.messages) << err;
}

// Files that cannot be sent, and the ending signals, are rows of the field
// safety table. The erase's time limit is shown on the engine's fake clock
// (erase_monitor_test, upload_job_test), which end to end would cost 11 s of
// real time; a failed phase's exit status by the rows here.
INSTANTIATE_TEST_SUITE_P(HangUps, CliFailures, ::testing::ValuesIn(velstro::test::HangUpCases()),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(CliTest, PortThatDoesNotExistEndsWithOne) {
    StartDevice();
    // The device runs, but the CLI is sent a path that does not exist.
    port = "/dev/velstro-no-such-port";
    EXPECT_EQ(RunCli(Job()), 1) << err;
    EXPECT_EQ(MessagesIn(err), std::vector<std::string>{"Port Open Error"});
}

TEST_F(CliTest, PortHeldByAnotherProgramEndsWithOne) {
    StartDevice();
    // The test's descriptor holds an exclusive, non-blocking flock for the whole run and closes it
    // when holder leaves scope; the CLI is expected to give up with status 1.
    velstro::platform::UniqueFd holder(::open(port.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(holder.valid());
    ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(RunCli(Job()), 1) << err;
    EXPECT_EQ(MessagesIn(err), std::vector<std::string>{"Port Open Error"});
}

TEST_F(CliTest, CtrlCCancelsAndReleasesThePort) {
    StartDevice();
    ChildProcess cli(VELSTRO_CLI_PATH, Job());
    // Waiting for the device's 20th frame makes SIGINT land in the middle of the upload, not
    // before it.
    ASSERT_TRUE(device->WaitForStep(StepPoint{Step::kFrame, 20}, 30s));
    cli.Signal(SIGINT);
    EXPECT_EQ(cli.Wait(10s), 130) << cli.err();
    // Opening the port again succeeds only once the cancelled CLI has let go of it.
    auto again = velstro::platform::OpenSerialPort(port);
    EXPECT_TRUE(again.port) << "expected the port released after Ctrl-C: " << again.detail;
}

TEST_F(CliTest, SilentDeviceGetsAHintAndKeepsTheJobWaitingUntilCtrlC) {
    DeviceConfig config;
    config.silentAt = StepPoint{Step::kAfterSync, 0};
    StartDevice(config);
    ChildProcess cli(VELSTRO_CLI_PATH, Job());
    // The device goes silent right after sync, so the CLI waits on an answer that never comes.
    ASSERT_TRUE(device->WaitForStep(StepPoint{Step::kAfterSync, 0}, 10s));
    // No time limit while the device owes its answer, but after 5 s a line
    // that says what to check.
    EXPECT_TRUE(cli.WaitForStderr("No answer from the device for 5 s", 15s)) << cli.err();
    EXPECT_NE(cli.err().find(port), std::string::npos) << "the hint names the port:\n" << cli.err();
    cli.Signal(SIGINT);
    EXPECT_EQ(cli.Wait(10s), 130) << cli.err();
    // A cancelled wait prints none of the engine's messages.
    EXPECT_TRUE(MessagesIn(cli.err()).empty()) << cli.err();
}

TEST_F(CliTest, TimeoutEndsAWaitThatGetsNoByte) {
    DeviceConfig config;
    config.silentAt = StepPoint{Step::kFrame, 30};
    StartDevice(config);
    auto args = Job();
    // A one-second limit. The wait allows 60 s, the failure text must name the phase it stopped
    // in, and the JSON on standard output must give outcome "timeout".
    args.insert(args.end(), {"--timeout", "1", "--json"});
    ChildProcess cli(VELSTRO_CLI_PATH, args);
    EXPECT_EQ(cli.Wait(60s), 3) << cli.err();
    EXPECT_NE(cli.err().find("No answer from the device for 1 s while \"Uploading  : \""),
              std::string::npos)
        << cli.err();
    EXPECT_NE(cli.out().find("\"outcome\":\"timeout\""), std::string::npos) << cli.out();
    auto again = velstro::platform::OpenSerialPort(port);
    EXPECT_TRUE(again.port) << "expected the port released: " << again.detail;
}

TEST_F(CliTest, UsageErrorsEndWithTwo) {
    // No arguments, a port without an image, an image without a port, an option without its value,
    // and an unknown option: each must end with status 2 and the one-line hint.
    for (auto args :
         std::vector<std::vector<std::string>>{{},
                                               {"--port", "COM1"},
                                               {"--image", "a.bin"},
                                               {"--port"},
                                               {"--port", "COM1", "--image", "a", "--what"}}) {
        EXPECT_EQ(RunCli(args), 2) << err;
        EXPECT_NE(err.find("Try 'velstro-cli --help'."), std::string::npos) << err;
        EXPECT_EQ(err.find("Usage:"), std::string::npos) << "one line, not the whole help:\n"
                                                         << err;
    }
}

TEST_F(CliTest, DevsimAliasCarriesTheJobUnderAComName) {
    loader = velstro::test::PatternBytes(300, 1);
    image = velstro::test::PatternBytes(262144, 2);
    loaderPath = velstro::test::WriteTempFile("alias-loader.bin", loader);
    imagePath = velstro::test::WriteTempFile("alias-image.bin", image);
    std::string saved = velstro::test::WriteTempFile("alias-saved.bin", {});
    velstro::test::ScopedRuntimeDir runtime;
    ASSERT_FALSE(runtime.path().empty());
    // No StartDevice here: devsim serves one job under the name COM9 and saves what it receives.
    ChildProcess devsim(VELSTRO_DEVSIM_PATH, {"--as", "COM9", "--once", "--save", saved});
    std::string first;
    // The CLI runs only after devsim has printed a line, so it does not race the simulator's
    // start.
    ASSERT_TRUE(devsim.WaitForStdoutLine(first, 10s)) << devsim.err();

    EXPECT_EQ(RunCli({"--port", "COM9", "--loader", loaderPath, "--image", imagePath}), 0) << err;
    // With --once, devsim is expected to end by itself with status 0 after the job.
    EXPECT_EQ(devsim.Wait(10s), 0) << devsim.err();
    std::ifstream in(saved, std::ios::binary);
    std::vector<std::uint8_t> got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(got == image) << "saved image of " << got.size() << " bytes differs from the file";
}

// The toolchains' load files: what the device receives is the flash image
// they describe, 0xFF where no record gives a byte.
TEST_F(CliTest, LoadFileReachesTheDeviceAsTheFlashImage) {
    namespace lf = velstro::loadfile::test;
    StartDevice();
    const lf::Bytes first = velstro::test::PatternBytes(32, 3);
    const lf::Bytes last = velstro::test::PatternBytes(16, 4);
    // The records come out of address order and with CRLF line ends: a header, the last 16 bytes
    // at 0x3FFF0, the first 32 at 0, then the end record. The flash must still be built by
    // address.
    std::string text = lf::Join({lf::Srec(0, 0, lf::ToBytes("app")), lf::Srec(3, 0x3FFF0, last),
                                 lf::Srec(3, 0x00000, first), lf::Srec(7, 0x0100)},
                                "\r\n");
    imagePath = velstro::test::WriteTempFile("e2e-app.mot", lf::ToBytes(text));
    EXPECT_EQ(RunCli(Job()), 0) << err;

    // 0x3FFF0 + 16 = 0x40000, so the last record fills the final 16 bytes of the 256 KiB image.
    std::vector<std::uint8_t> want(262144, 0xFF);
    std::copy(first.begin(), first.end(), want.begin());
    std::copy(last.begin(), last.end(), want.end() - 16);
    auto job = EndedJob();
    EXPECT_TRUE(job.completed());
    EXPECT_TRUE(job.flash == want) << lf::FirstDifference(want, job.flash);
}

TEST_F(CliTest, DamagedLoadFileIsRefusedWithItsLineBeforeAnyByteGoesOut) {
    namespace lf = velstro::loadfile::test;
    StartDevice();
    std::string text =
        lf::Join({lf::Srec(3, 0, {1, 2, 3}), lf::BadChecksum(lf::Srec(3, 3, {4})), lf::Srec(7, 0)});
    imagePath = velstro::test::WriteTempFile("e2e-bad.s37", lf::ToBytes(text));
    EXPECT_EQ(RunCli(Job()), 3) << err;
    EXPECT_EQ(MessagesIn(err), std::vector<std::string>{"Can not open file : Application Program"});
    EXPECT_NE(err.find(imagePath + ": line 2: "), std::string::npos)
        << "expected the file and its line after the message:\n"
        << err;
    EXPECT_EQ(device->currentJob().bytesReceived, 0u) << "nothing may reach the device";
}

// The bytes a trace shows going out, in order: the hex of each "> " line and
// of the lines that continue it.
std::vector<std::uint8_t> WrittenBytesIn(const std::string& trace) {
    std::vector<std::uint8_t> bytes;
    std::istringstream lines(trace);
    bool writing = false;
    for (std::string line; std::getline(lines, line);) {
        // "     2.303743  > FF FF ..." or, continuing it, 15 blanks and bytes.
        const bool stamped = line.size() > 15 && line[6] == '.';
        std::string::size_type at = std::string::npos;
        if (stamped) {
            writing = line.size() > 15 && line[15] == '>';
            if (writing) at = 16;
        } else if (writing) {
            at = 15;
        }
        if (at == std::string::npos) continue;
        // The hex runs up to "  |" or, when there is none, to the end of the line, since npos
        // minus at still reaches past the end.
        std::istringstream hex(line.substr(at, line.find("  |", at) - at));
        for (std::string h; hex >> h;) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(h, nullptr, 16)));
        }
    }
    return bytes;
}

TEST_F(CliTest, LogIsATraceOfEveryByteAndPhase) {
    StartDevice();
    std::string log = velstro::test::WriteTempFile("e2e-trace.txt", {});
    auto args = Job();
    // The trace goes to the log file, and -q is added to the run.
    args.insert(args.end(), {"--log", log, "-q"});
    ASSERT_EQ(RunCli(args), 0) << err;
    std::ifstream in(log);
    std::string trace((std::istreambuf_iterator<char>(in)), {});

    for (const char* part :
         {"opened: 38400 bit/s out, 38400 in, 8 data bits, no parity, 1 stop bit",
          "phase 2 \"Connecting...\"", "phase 9 \"Upload Finished\"",
          "information: UPLOAD  COMPLEATED !", "end: exit status 0"}) {
        EXPECT_NE(trace.find(part), std::string::npos) << "expected '" << part << "' in the trace";
    }
    // The frames at the end of what went out carry the image, byte for byte.
    std::vector<std::uint8_t> sent = WrittenBytesIn(trace);
    // The last 512 × 527 = 269,824 bytes sent are taken as the frames. Frame f starts (512 − f) ×
    // 527 bytes before the end, so frame 511 is the final 527 bytes.
    const std::size_t frames = 512, frameSize = 527;
    ASSERT_GE(sent.size(), frames * frameSize);
    std::vector<std::uint8_t> data;
    for (std::size_t f = 0; f < frames; ++f) {
        auto start = sent.end() - static_cast<std::ptrdiff_t>((frames - f) * frameSize);
        // From each frame, the 512 bytes after its first 12 are taken; 512 frames give 262,144
        // bytes, compared with the expected flash.
        data.insert(data.end(), start + 12, start + 12 + 512);
    }
    EXPECT_TRUE(data == ExpectedFlash()) << "the traced frames do not carry the image";
}

}  // namespace
