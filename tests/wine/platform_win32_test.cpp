// The Win32 side of platform/: port names, file access, the worker's
// priority, and the serial port against a COM port that Wine maps to a
// simulated device (VELSTRO_TEST_PORT, set by cli_under_wine.sh).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_access.h"
#include "platform/port_names.h"
#include "platform/serial_port.h"
#include "platform/worker.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/open_descriptors.h"

namespace {

using namespace velstro::platform;

TEST(Win32PortNames, ComTenAndAboveGoThroughTheDeviceNamespace) {
    struct Case {
        const char* given;
        const char* opened;
    };
    const Case cases[] = {
        {"COM1", "COM1"},
        {"COM9", "COM9"},
        {"COM10", "\\\\.\\COM10"},
        {"COM256", "\\\\.\\COM256"},
        {"\\\\.\\COM3", "\\\\.\\COM3"},
        {"COM010", "COM010"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolvePortName(c.given), c.opened) << c.given;
    }
    EXPECT_EQ(PortAliasDirectory(true), "");
}

// Every byte value, CR, LF and Ctrl-Z among them: text mode would turn CR LF
// into LF and stop at Ctrl-Z.
TEST(Win32FileAccess, ReadsEveryByteAsStored) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    const std::uint8_t tail[] = {'\r', '\n', 0x1A, '\n', '\r'};
    bytes.insert(bytes.begin(), tail, tail + sizeof tail);
    std::string path = velstro::test::WriteTempFile("win32-bytes.bin", bytes);

    int fd = OpenFileForReading(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileLength(fd), static_cast<long long>(bytes.size()));
    std::vector<std::uint8_t> got;
    std::uint8_t b = 0;
    while (ReadFile(fd, &b, 1) == 1) got.push_back(b);
    CloseFile(fd);
    EXPECT_EQ(got, bytes);
}

// The engine tests find a file left open by this count.
TEST(Win32FileAccess, OpenFilesAreCounted) {
    const std::string path = velstro::test::WriteTempFile("win32-count.bin", {1, 2, 3});
    const int before = velstro::test::OpenDescriptors();
    const int fd = OpenFileForReading(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(velstro::test::OpenDescriptors(), before + 1) << "an open file, counted";
    CloseFile(fd);
    EXPECT_EQ(velstro::test::OpenDescriptors(), before) << "the same file, closed";
}

TEST(Win32FileAccess, RefusesWhatIsNoRegularFile) {
    char temp[MAX_PATH];
    ASSERT_GT(::GetTempPathA(MAX_PATH, temp), 0u);
    const std::string names[] = {temp, "NUL", "CON", "no-such-file-here.bin", ""};
    for (const std::string& name : names) {
        int fd = OpenFileForReading(name);
        EXPECT_LT(fd, 0) << "\"" << name << "\"";
        CloseFile(fd);
    }
}

TEST(Win32Worker, RunsAtTheIdlePriority) {
    std::promise<int> priority;
    ASSERT_TRUE(StartIdleWorker(
        [&priority] { priority.set_value(::GetThreadPriority(::GetCurrentThread())); }));
    EXPECT_EQ(priority.get_future().get(), THREAD_PRIORITY_IDLE);
}

TEST(Win32SerialPortOpen, FailuresSayWhy) {
    struct Case {
        std::string name;
        OpenFailure failure;
    };
    std::string regular = velstro::test::WriteTempFile("win32-not-a-port.bin", {1, 2, 3});
    const Case cases[] = {
        {"", OpenFailure::kNoSuchPort},
        {"COM77", OpenFailure::kNoSuchPort},
        {"COM123", OpenFailure::kNoSuchPort},
        {regular, OpenFailure::kNotASerialPort},
    };
    for (const Case& c : cases) {
        OpenResult r = OpenSerialPort(c.name);
        EXPECT_EQ(r.port, nullptr) << c.name;
        EXPECT_EQ(r.failure, c.failure) << c.name << ": " << r.detail;
    }
}

// --- Against a simulated device behind a Wine COM port ---------------------

class Win32SerialPortOnLine : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* name = std::getenv("VELSTRO_TEST_PORT");
        if (name == nullptr || *name == '\0') {
            GTEST_SKIP()
                << "VELSTRO_TEST_PORT names no port (tests/wine/cli_under_wine.sh sets it)";
        }
        portName = name;
    }

    // Line settings as a fresh opener of the port finds them.
    DCB SettingsOnTheLine() {
        HANDLE h = ::CreateFileA(ResolvePortName(portName).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        EXPECT_TRUE(::GetCommState(h, &dcb));
        ::CloseHandle(h);
        return dcb;
    }

    std::string portName;
};

// A port left at 9600 7E2 with DTR on comes out at 38400 8N1; the software
// flow control characters, which the device's line never changes, stay.
TEST_F(Win32SerialPortOnLine, SetsTheLineAndKeepsTheRest) {
    HANDLE h = ::CreateFileA(ResolvePortName(portName).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DCB before{};
    before.DCBlength = sizeof before;
    ASSERT_TRUE(::GetCommState(h, &before));
    before.BaudRate = CBR_9600;
    before.ByteSize = 7;
    before.Parity = EVENPARITY;
    before.StopBits = TWOSTOPBITS;
    before.fDtrControl = DTR_CONTROL_ENABLE;
    before.XonChar = 0x21;
    before.XoffChar = 0x22;
    EXPECT_TRUE(::SetCommState(h, &before));
    ::CloseHandle(h);

    OpenResult r = OpenSerialPort(portName);
    ASSERT_NE(r.port, nullptr) << r.detail;
    r.port->Close();

    DCB after = SettingsOnTheLine();
    EXPECT_EQ(after.BaudRate, 38400u);
    EXPECT_EQ(after.ByteSize, 8);
    EXPECT_EQ(after.Parity, NOPARITY);
    EXPECT_EQ(after.StopBits, ONESTOPBIT);
    EXPECT_EQ(after.XonChar, 0x21);
    EXPECT_EQ(after.XoffChar, 0x22);
}

// The device answers the bit-rate probe 0x00 with 0x00; reads in between
// bring no byte rather than failing.
TEST_F(Win32SerialPortOnLine, ProbeIsAnswered) {
    OpenResult r = OpenSerialPort(portName);
    ASSERT_NE(r.port, nullptr) << r.detail;
    const std::uint8_t probe = 0x00;
    ReadOutcome outcome = ReadOutcome::kNoByte;
    std::uint8_t byte = 0xFF;
    for (int i = 0; i < 500 && outcome == ReadOutcome::kNoByte; ++i) {
        ASSERT_TRUE(r.port->Write(&probe, 1));
        outcome = r.port->ReadByte(byte);
    }
    ASSERT_EQ(outcome, ReadOutcome::kByte);
    EXPECT_EQ(byte, 0x00);
    // Nothing more comes until the host sends 0x55: a read times out.
    EXPECT_EQ(r.port->ReadByte(byte), ReadOutcome::kNoByte);
}

// Close from another thread while the worker reads in a loop: the reader
// fails out, and every later read and write fails too.
TEST_F(Win32SerialPortOnLine, CloseFromAnotherThreadEndsTheReader) {
    OpenResult r = OpenSerialPort(portName);
    ASSERT_NE(r.port, nullptr) << r.detail;
    SerialPort& port = *r.port;
    std::atomic<int> reads{0};
    auto reader = std::async(std::launch::async, [&port, &reads] {
        std::uint8_t byte = 0;
        ReadOutcome outcome;
        while ((outcome = port.ReadByte(byte)) == ReadOutcome::kNoByte) ++reads;
        return outcome;
    });
    // Let a few reads time out first; a reader that fails at once ends the
    // wait too, and the check below tells.
    while (reads.load() < 3 &&
           reader.wait_for(std::chrono::milliseconds(1)) == std::future_status::timeout) {
    }
    port.Close();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_GE(reads.load(), 3) << "reads before Close must time out, not fail";
    EXPECT_EQ(reader.get(), ReadOutcome::kFailure);
    std::uint8_t byte = 0;
    EXPECT_EQ(port.ReadByte(byte), ReadOutcome::kFailure);
    EXPECT_FALSE(port.Write(&byte, 1));
    port.Close();
}

}  // namespace
