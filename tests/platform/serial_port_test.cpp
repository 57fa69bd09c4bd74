/*
 * Exercises SerialPort on a pseudo-terminal whose master side the test reads and writes. An opened
 * port must leave the line raw at 38400 bit/s 8N1 and pass all 256 byte values both ways. Its
 * reads must tell no byte, hang-up and Close apart, and it must stay exclusive until closed.
 * PutBack checks that every way of letting the port go restores the line's settings and clears
 * exclusivity: Close on the job's thread, Close from another thread under a pending read or write,
 * or the destructor. The last tests check FailureReason after a failure and how failed opens are
 * classified.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/posix/line_settings_posix.h"
#include "tests/platform/pty_pair.h"
#include "tests/support/engine_fixture.h"

namespace {

using velstro::platform::OpenFailure;
using velstro::platform::OpenSerialPort;
using velstro::platform::ReadOutcome;
using velstro::platform::SerialPort;
using velstro::test::PtyPair;

// Reads what the master side has, waiting at most a second for n bytes.
std::vector<std::uint8_t> ReadMaster(int fd, std::size_t n) {
    // Polls in 50 ms steps until n bytes arrive or one second passes. A failed or zero-length read
    // ends the loop early, so callers compare a vector that may be short.
    std::vector<std::uint8_t> got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        std::uint8_t buf[512];
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r <= 0) break;
        got.insert(got.end(), buf, buf + r);
    }
    return got;
}

// Opens the slave for each test; the port stays open, and therefore exclusive, until the test
// ends.
class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.master.valid());
        auto opened = OpenSerialPort(pty.slavePath);
        ASSERT_TRUE(opened.port) << "expected " << pty.slavePath << " to open: " << opened.detail;
        port = std::move(opened.port);
    }
    PtyPair pty;
    std::unique_ptr<velstro::platform::SerialPort> port;
};

TEST_F(SerialPortTest, LineIsRaw38400EightNOne) {
    termios tio{};
    // The port is exclusive; read the settings back through the master side.
    ASSERT_EQ(::tcgetattr(pty.master.get(), &tio), 0);
    // B38400 is a speed code from termios rather than a count of bits per second, hence the cast
    // to speed_t.
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B38400));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u) << "expected no parity and one stop bit";
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u)
        << "expected no translation";
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

// All 256 values are sent, including NUL, CR, LF and the XON/XOFF characters, which leftover
// translation or flow control would alter or swallow.
TEST_F(SerialPortTest, EveryByteValuePassesUnchangedBothWays) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);

    ASSERT_TRUE(port->Write(all.data(), all.size()));
    EXPECT_EQ(ReadMaster(pty.master.get(), 256), all);

    ASSERT_EQ(::write(pty.master.get(), all.data(), all.size()), 256);
    std::vector<std::uint8_t> got;
    // ReadByte can return kNoByte before data arrives, so the loop retries. It stops after 1000
    // tries, so a loss shows up as a short vector instead of a hang.
    for (int reads = 0; got.size() < 256 && reads < 1000; ++reads) {
        std::uint8_t b = 0;
        ReadOutcome r = port->ReadByte(b);
        ASSERT_NE(r, ReadOutcome::kFailure);
        if (r == ReadOutcome::kByte) got.push_back(b);
    }
    EXPECT_EQ(got, all);
}

// With nothing written at the master, ReadByte returns kNoByte instead of a failure.
TEST_F(SerialPortTest, NothingToReadIsNoByte) {
    std::uint8_t b = 0;
    EXPECT_EQ(port->ReadByte(b), ReadOutcome::kNoByte);
}

// Closing the master hangs up the slave. Both the first and a repeated read must give kFailure,
// and a write must fail too, so a worker never takes a dead line for a quiet one.
TEST_F(SerialPortTest, HungUpLineFailsInsteadOfReadingNothing) {
    pty.master.reset();
    std::uint8_t b = 0;
    EXPECT_EQ(port->ReadByte(b), ReadOutcome::kFailure);
    EXPECT_EQ(port->ReadByte(b), ReadOutcome::kFailure);
    std::uint8_t zero = 0;
    EXPECT_FALSE(port->Write(&zero, 1));
}

TEST_F(SerialPortTest, CloseFromAnotherThreadWakesAPendingWrite) {
    // Nobody reads the master: the write fills the buffers and waits.
    std::vector<std::uint8_t> lots(1 << 20, 0x5A);
    // -1 means the write is still under way; the thread stores 1 or 0 from Write's result.
    std::atomic<int> result{-1};
    std::thread writer([&] { result = port->Write(lots.data(), lots.size()) ? 1 : 0; });
    // The first bytes at the master show the write under way; the line's
    // buffers hold far less than it has to give, so it ends up waiting.
    pollfd p{pty.master.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 10000), 1) << "expected the write's first bytes at the master";
    EXPECT_EQ(result.load(), -1) << "expected the write to wait for room";
    // Close on this thread must wake the Write blocked in the other; that Write returns false (0),
    // and later reads keep failing.
    port->Close();
    writer.join();
    EXPECT_EQ(result.load(), 0);
    std::uint8_t b = 0;
    EXPECT_EQ(port->ReadByte(b), ReadOutcome::kFailure);
}

// A second open is refused as kBusy while the first is open; after Close, a third open must
// succeed at once.
TEST_F(SerialPortTest, PortIsExclusiveUntilClosed) {
    auto second = OpenSerialPort(pty.slavePath);
    EXPECT_FALSE(second.port);
    EXPECT_EQ(second.failure, OpenFailure::kBusy) << second.detail;
    port->Close();
    auto third = OpenSerialPort(pty.slavePath);
    EXPECT_TRUE(third.port) << "expected the port free at once after Close: " << third.detail;
}

// Whatever ends the job, the port is left as it was found: a terminal
// program or the user's own tools get their line back.
class PutBack : public ::testing::Test {
  protected:
    // before records the terminal-like settings that every ending must put back.
    void SetUp() override {
        ASSERT_TRUE(pty.master.valid());
        ASSERT_TRUE(pty.MakeTerminalLike());
        before = pty.SttyG();
    }

    termios Line() const {
        termios tio{};
        EXPECT_EQ(::tcgetattr(pty.master.get(), &tio), 0);
        return tio;
    }

    PtyPair pty;
    std::string before;
};

// Until it fails (Close): the worker's side of a job under way.
void ReadUntilFailure(SerialPort& port) {
    std::uint8_t b = 0;
    while (port.ReadByte(b) != ReadOutcome::kFailure) {
    }
}

// Each ending reopens the port, checks that the device line is in force, lets the port go its own
// way, and then compares settings and exclusivity with what was found.
TEST_F(PutBack, LineSettingsComeBackHoweverThePortIsLetGo) {
    struct Ending {
        const char* name;
        std::function<void(PtyPair&, std::unique_ptr<SerialPort>&)> end;
    } endings[] = {
        {"Close after the job, on its own thread",
         [](PtyPair&, std::unique_ptr<SerialPort>& port) {
             std::uint8_t byte = 0x55;
             EXPECT_TRUE(port->Write(&byte, 1));
             port->Close();
         }},
        {"Close from another thread under a read",
         [](PtyPair&, std::unique_ptr<SerialPort>& port) {
             std::thread worker([&] { ReadUntilFailure(*port); });
             port->Close();
             worker.join();
         }},
        {"Close from another thread under a write that waits for room",
         [](PtyPair& line, std::unique_ptr<SerialPort>& port) {
             std::vector<std::uint8_t> lots(1 << 20, 0x5A);
             std::thread worker([&] { EXPECT_FALSE(port->Write(lots.data(), lots.size())); });
             // Nobody reads the master: once bytes arrive, the rest waits.
             pollfd p{line.master.get(), POLLIN, 0};
             EXPECT_EQ(::poll(&p, 1, 5000), 1) << "expected the write to begin";
             port->Close();
             worker.join();
         }},
        {"the port's destructor, without Close",
         [](PtyPair&, std::unique_ptr<SerialPort>& port) { port.reset(); }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        auto opened = OpenSerialPort(pty.slavePath);
        ASSERT_TRUE(opened.port) << "expected " << pty.slavePath << " to open: " << opened.detail;
        // An empty difference proves the device's line was applied, so matching before afterwards
        // shows a real restore rather than a line that was never changed.
        ASSERT_EQ(velstro::platform::LineDifference(Line()), "")
            << "expected the device's line while the port is open";

        e.end(pty, opened.port);

        // Compares the full settings string, control characters included, with the one taken
        // before the open.
        EXPECT_EQ(pty.SttyG(), before) << "expected the line's settings (stty -g) as they were";
        int exclusive = -1;
        ASSERT_EQ(::ioctl(pty.master.get(), TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 0) << "expected the port no longer exclusive";
        ASSERT_TRUE(pty.MakeTerminalLike());  // the same start for the next ending
    }
}

// After a failed read or write the worker learns why, in the system's words;
// after Close the failure is the cancel, and there is nothing to explain.
TEST(SerialPortFailure, SaysWhyUnlessClosed) {
    struct Case {
        const char* what;
        std::function<bool(PtyPair&, SerialPort&)> fails;  // true when the call failed
        std::string reason;
    } cases[] = {
        {"a read after the other end hung up",
         [](PtyPair& pty, SerialPort& port) {
             pty.master.reset();
             std::uint8_t b = 0;
             return port.ReadByte(b) == ReadOutcome::kFailure;
         },
         "the line hung up"},
        {"a write after the other end hung up",
         [](PtyPair& pty, SerialPort& port) {
             pty.master.reset();
             std::uint8_t b = 0;
             return !port.Write(&b, 1);
         },
         "the line hung up"},
        {"a read after Close",
         [](PtyPair&, SerialPort& port) {
             port.Close();
             std::uint8_t b = 0;
             return port.ReadByte(b) == ReadOutcome::kFailure;
         },
         ""},
        {"a hang-up, then Close",
         [](PtyPair& pty, SerialPort& port) {
             pty.master.reset();
             std::uint8_t b = 0;
             bool failed = port.ReadByte(b) == ReadOutcome::kFailure;
             // A failure already recorded by the hang-up must no longer be reported once Close has
             // been called.
             port.Close();
             return failed;
         },
         ""},
    };
    // Each case hangs up or closes its port, so every case gets its own pty and its own open.
    for (const auto& c : cases) {
        PtyPair pty;
        ASSERT_TRUE(pty.master.valid());
        auto opened = OpenSerialPort(pty.slavePath);
        ASSERT_TRUE(opened.port) << opened.detail;
        EXPECT_TRUE(c.fails(pty, *opened.port)) << "expected " << c.what << " to fail";
        EXPECT_EQ(opened.port->FailureReason(), c.reason) << "after " << c.what;
    }
}

TEST(SerialPortOpen, FailuresSayWhy) {
    // A regular file exists but is no serial device, so it must give kNotASerialPort, while the
    // empty name and a missing path both give kNoSuchPort.
    std::string file = velstro::test::WriteTempFile("not-a-port", {1, 2});
    struct Case {
        std::string name;
        OpenFailure failure;
    } cases[] = {{"", OpenFailure::kNoSuchPort},
                 {"/dev/velstro-no-such-port", OpenFailure::kNoSuchPort},
                 {file, OpenFailure::kNotASerialPort}};
    for (const auto& c : cases) {
        auto r = OpenSerialPort(c.name);
        EXPECT_FALSE(r.port) << "'" << c.name << "' must not open";
        EXPECT_EQ(r.failure, c.failure) << "for '" << c.name << "': " << r.detail;
    }
}

}  // namespace
