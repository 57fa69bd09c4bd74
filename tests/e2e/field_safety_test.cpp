// velstro-cli as people start and stop it: closed descriptors, output into a
// pipe whose reader goes away, the ending signals, a line hung up, files that
// cannot be sent. Each row runs the real program over a pseudo-terminal
// against the simulated device, and checks what the device received, the
// exit status and last --json line, that the port is free, and that its line
// settings are what they were before.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstring>
#include <optional>
#include <sstream>

#include "cli/json_read.h"
#include "platform/serial_port.h"
#include "platform/unique_fd.h"
#include "tests/e2e/cli_fixture.h"
#include "tests/e2e/sim_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace std::chrono_literals;
using velstro::sim::DeviceConfig;
using velstro::sim::Step;
using velstro::sim::StepPoint;
using velstro::test::ChildProcess;
using velstro::test::ChildStreams;

// How the program's standard descriptors are set up: kPipes keeps all three as pipes, kAllClosed
// closes all three, kOutAndErrClosed closes only output and error, and kReaderGoesAway closes the
// test's read end of output after the first line.
enum class Started { kPipes, kAllClosed, kOutAndErrClosed, kReaderGoesAway };
// What happens mid-job: a signal sent once the device has reached frame 20, or kHangUp, where no
// signal is sent and the device is configured to hang up at frame 200.
enum class Happens { kNothing, kSigInt, kSigTerm, kSigHup, kSigQuit, kSigPipe, kHangUp };
// Which path the program gets in place of the fixture's good loader or image; the other file stays
// good.
enum class Files { kGood, kMissingLoader, kEmptyLoader, kOversizedLoader, kMissingImage };
// What the device must end with: kTheImage is a completed, byte-exact job, kNothing is not one
// byte received, and kPart is not checked at all.
enum class Received { kTheImage, kNothing, kPart };

struct Row {
    // Also used as the test's name, so each row's name must be unique and a valid test name.
    const char* name = "";
    Started started = Started::kPipes;
    Happens happens = Happens::kNothing;
    Files files = Files::kGood;
    // Compared with what Wait returns; an ending signal gives 128 plus the signal number, e.g.
    // SIGTERM (15) gives 143.
    int exitStatus = 0;
    Received received = Received::kTheImage;
    // The last --json line's outcome and signal; empty where standard output
    // cannot be read.
    std::string outcome = {};
    std::string signal = {};
};

// Test names stay readable and the same from run to run.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

// Reads the port's current termios. O_NOCTTY keeps the port from becoming the test's controlling
// terminal, and O_NONBLOCK keeps the open from waiting on the line. The result is empty when
// either the open or tcgetattr fails.
std::optional<termios> LineSettings(const std::string& path) {
    velstro::platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
    termios t{};
    if (!fd.valid() || ::tcgetattr(fd.get(), &t) != 0) return std::nullopt;
    return t;
}

// Used for failure text only: the four flag words in hex, then the input speed.
std::string Describe(const termios& t) {
    std::ostringstream s;
    s << std::hex << "iflag " << t.c_iflag << " oflag " << t.c_oflag << " cflag " << t.c_cflag
      << " lflag " << t.c_lflag << " ispeed " << ::cfgetispeed(&t);
    return s.str();
}

// Equal only when all four flag words, every control character and both speeds match, so a change
// the program leaves behind in any one of them fails the row.
bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

// Keeps the last non-empty line, so a trailing newline or blank lines cannot hide the final JSON
// line; empty text gives an empty string.
std::string LastLine(const std::string& text) {
    std::string last;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) last = line;
    }
    return last;
}

// Returns zero for kNothing and kHangUp, which tells the test to send no signal.
int SignalOf(Happens h) {
    switch (h) {
        case Happens::kSigInt:
            return SIGINT;
        case Happens::kSigTerm:
            return SIGTERM;
        case Happens::kSigHup:
            return SIGHUP;
        case Happens::kSigQuit:
            return SIGQUIT;
        case Happens::kSigPipe:
            return SIGPIPE;
        default:
            return 0;
    }
}

// Each Row runs once over SimFixture's device, port and files.
class FieldSafety : public velstro::test::SimFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(FieldSafety, DeviceGetsTheImageOrNothingAndThePortIsLeftAsFound) {
    const Row& row = GetParam();
    DeviceConfig config;
    // Must be set before StartDevice, which builds the device from this config.
    if (row.happens == Happens::kHangUp) config.hangUpAt = StepPoint{Step::kFrame, 200};
    StartDevice(config);
    // Must come after StartDevice, which writes the good files and sets both paths; the path set
    // here replaces just one of them.
    switch (row.files) {
        case Files::kGood:
            break;
        case Files::kMissingLoader:
            loaderPath = "/nonexistent/h8s_user.bin";
            break;
        case Files::kEmptyLoader:
            loaderPath = velstro::test::WriteTempFile("field-empty-loader.bin", {});
            break;
        case Files::kOversizedLoader:
            // 32768 bytes of 1, a loader the program must refuse with status 3 before sending
            // anything.
            loaderPath = velstro::test::WriteTempFile("field-big-loader.bin",
                                                      std::vector<std::uint8_t>(32768, 1));
            break;
        case Files::kMissingImage:
            imagePath = "/nonexistent/app.bin";
            break;
    }
    // Taken before the program starts, as the baseline the settings are compared against at the
    // end.
    std::optional<termios> before = LineSettings(port);
    ASSERT_TRUE(before) << "expected to read the line settings of " << port;

    ChildStreams streams;
    streams.closeStdin = row.started == Started::kAllClosed;
    streams.closeStdout =
        row.started == Started::kAllClosed || row.started == Started::kOutAndErrClosed;
    // Both closing cases close standard error along with output.
    streams.closeStderr = streams.closeStdout;
    ChildProcess cli(VELSTRO_CLI_PATH,
                     {"--port", port, "--loader", loaderPath, "--image", imagePath, "--json"}, "",
                     streams);
    ASSERT_TRUE(cli.started());
    // Waiting for the first output line means the program is already writing before the read end
    // goes, so its later writes meet a pipe with no reader.
    if (row.started == Started::kReaderGoesAway) {
        std::string first;
        ASSERT_TRUE(cli.WaitForStdoutLine(first, 30s)) << cli.err();
        cli.CloseStdout();
    }
    // Signals wait until the device has seen frame 20, so the job is mid-transfer and the device
    // holds only part of the image.
    if (int sig = SignalOf(row.happens); sig != 0) {
        ASSERT_TRUE(device->WaitForStep(StepPoint{Step::kFrame, 20}, 60s))
            << "expected the job to reach frame 20; stderr:\n"
            << cli.err();
        cli.Signal(sig);
    }
    // Waits up to 120 s; the status must be the row's exitStatus.
    EXPECT_EQ(cli.Wait(120s), row.exitStatus) << "stderr:\n" << cli.err();

    // Skipped where the row leaves outcome empty, as it does for every row whose output is closed
    // or whose reader is gone.
    if (!row.outcome.empty()) {
        auto last = velstro::cli::ParseFlatJson(LastLine(cli.out()));
        ASSERT_TRUE(last) << "expected a JSON result line last, got:\n" << cli.out();
        EXPECT_EQ(velstro::test::Text(*last, "event"), "result") << cli.out();
        EXPECT_EQ(velstro::test::Text(*last, "outcome"), row.outcome) << cli.out();
        // Rows that name no signal expect the empty string here.
        EXPECT_EQ(velstro::test::Text(*last, "signal"), row.signal) << cli.out();
    }

    switch (row.received) {
        case Received::kTheImage: {
            // Waits up to the default 30 s for one ended job.
            auto job = EndedJob();
            EXPECT_TRUE(job.completed());
            EXPECT_EQ(job.loader, loader) << "the device got another loader";
            EXPECT_EQ(job.badFrames, 0);
            // ExpectedFlash pads the image to 262,144 bytes with 0xFF, so the whole flash is
            // compared.
            EXPECT_TRUE(job.flash == ExpectedFlash())
                << "the device's flash differs from the image";
            break;
        }
        case Received::kNothing:
            // No job ended, and the job in progress got zero bytes, so the program stopped before
            // writing anything to the port.
            EXPECT_TRUE(device->jobs().empty());
            EXPECT_EQ(device->currentJob().bytesReceived, 0u)
                << "a file that cannot be sent must cost the device nothing";
            break;
        // A partial transfer's content is not checked; the exit status and the JSON line carry the
        // row.
        case Received::kPart:
            break;
    }

    // Skipped for the hang-up row. Every other row must leave the line settings as they were and
    // the port free.
    if (row.happens != Happens::kHangUp) {
        std::optional<termios> after = LineSettings(port);
        ASSERT_TRUE(after);
        EXPECT_TRUE(SameSettings(*before, *after))
            << "line settings before: " << Describe(*before) << "\nafter: " << Describe(*after);
        // Opening the port again succeeds only once the program has let go of it; detail explains
        // a failure.
        auto again = velstro::platform::OpenSerialPort(port);
        EXPECT_TRUE(again.port) << "expected the port released: " << again.detail;
    }
}

// Designated initialisers must follow Row's member order. Unset fields keep their defaults: exit
// status 0, the whole image received, and no JSON check. The lambda turns each Row's name into its
// test name.
INSTANTIATE_TEST_SUITE_P(
    Rows, FieldSafety,
    ::testing::Values(
        Row{.name = "WholeJob", .outcome = "done"},
        Row{.name = "AllStandardDescriptorsClosed", .started = Started::kAllClosed},
        Row{.name = "OutputAndErrorClosed", .started = Started::kOutAndErrClosed},
        Row{.name = "ReaderOfTheOutputGoesAway", .started = Started::kReaderGoesAway},
        Row{.name = "SigPipeIsNoReasonToStop", .happens = Happens::kSigPipe, .outcome = "done"},
        Row{.name = "SigInt",
            .happens = Happens::kSigInt,
            .exitStatus = 130,
            .received = Received::kPart,
            .outcome = "interrupted",
            .signal = "SIGINT"},
        Row{.name = "SigTerm",
            .happens = Happens::kSigTerm,
            .exitStatus = 143,
            .received = Received::kPart,
            .outcome = "interrupted",
            .signal = "SIGTERM"},
        Row{.name = "SigHup",
            .happens = Happens::kSigHup,
            .exitStatus = 129,
            .received = Received::kPart,
            .outcome = "interrupted",
            .signal = "SIGHUP"},
        Row{.name = "SigQuit",
            .happens = Happens::kSigQuit,
            .exitStatus = 131,
            .received = Received::kPart,
            .outcome = "interrupted",
            .signal = "SIGQUIT"},
        Row{.name = "SigTermWithTheReaderGone",
            .started = Started::kReaderGoesAway,
            .happens = Happens::kSigTerm,
            .exitStatus = 143,
            .received = Received::kPart},
        Row{.name = "LineHungUp",
            .happens = Happens::kHangUp,
            .exitStatus = 3,
            .received = Received::kPart,
            .outcome = "failed"},
        Row{.name = "MissingLoader",
            .files = Files::kMissingLoader,
            .exitStatus = 3,
            .received = Received::kNothing,
            .outcome = "failed"},
        Row{.name = "EmptyLoader",
            .files = Files::kEmptyLoader,
            .exitStatus = 3,
            .received = Received::kNothing,
            .outcome = "failed"},
        Row{.name = "OversizedLoader",
            .files = Files::kOversizedLoader,
            .exitStatus = 3,
            .received = Received::kNothing,
            .outcome = "failed"},
        Row{.name = "MissingImage",
            .files = Files::kMissingImage,
            .exitStatus = 3,
            .received = Received::kNothing,
            .outcome = "failed"}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
