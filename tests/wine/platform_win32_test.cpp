// The Win32 side of platform/: port names, file access, the worker's
// priority, and the serial port against a COM port that Wine maps to a
// simulated device (VELSTRO_TEST_PORT, set by cli_under_wine.sh).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_access.h"
#include "platform/port_names.h"
#include "platform/serial_port.h"
#include "platform/serial_ports.h"
#include "platform/win32/line_settings_win32.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/worker.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/open_descriptors.h"

namespace {

using namespace velstro::platform;
using UniqueFile = UniqueHandle;

TEST(Win32PortNames, ComTenAndAboveGoThroughTheDeviceNamespace) {
    struct Case {
        const char* given;
        const char* opened;
    };
    const Case cases[] = {
        {"COM1", "COM1"},
        {"COM9", "COM9"},
        {"COM10", "\\\\.\\COM10"},
        // Windows reads COM names in any case.
        {"com10", "\\\\.\\COM10"},
        {"Com12", "\\\\.\\COM12"},
        {"com3", "COM3"},
        {"COM256", "\\\\.\\COM256"},
        {"\\\\.\\COM3", "\\\\.\\COM3"},
        {"COM010", "COM010"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolvePortName(c.given), c.opened) << c.given;
    }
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

TEST(Win32FileAccess, RefusesWhatIsNoRegularFileAndSaysWhy) {
    char temp[MAX_PATH];
    ASSERT_GT(::GetTempPathA(MAX_PATH, temp), 0u);
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {{temp, "Is a directory"},
                 {"NUL", "Not a regular file: a device"},
                 // Without a console (as under ctest) CON fails to open at all.
                 {"CON", ""},
                 {"no-such-file-here.bin", "No such file or directory"},
                 {"", "No such file or directory"}};
    for (const auto& c : cases) {
        std::string reason;
        int fd = OpenFileForReading(c.name, reason);
        EXPECT_LT(fd, 0) << "\"" << c.name << "\"";
        if (c.reason.empty()) {
            EXPECT_FALSE(reason.empty()) << "\"" << c.name << "\": no reason given";
        } else {
            EXPECT_EQ(reason, c.reason) << "\"" << c.name << "\"";
        }
        CloseFile(fd);
    }
}

// A file and its folder named in Japanese, as the file dialog hands them on
// (UTF-8). The ANSI code page of this test (1252, or 932 in a Japanese
// prefix) must play no part.
TEST(Win32FileAccess, OpensNamesInAnyLanguage) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring folder =
        std::wstring(temp) + L"ドキュメント-" + std::to_wstring(::GetCurrentProcessId());
    const std::wstring file = folder + L"\\イメージ été.bin";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr) ||
                ::GetLastError() == ERROR_ALREADY_EXISTS);
    const std::uint8_t bytes[] = {0x11, 0x13, 0x00, 0xFF, '\r', '\n', 0x1A};
    {
        UniqueFile out(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(out.valid()) << "cannot make the test's file";
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(out.get(), bytes, sizeof bytes, &written, nullptr));
    }

    const std::string utf8 = Narrow(file);
    int fd = OpenFileForReading(utf8);
    EXPECT_GE(fd, 0) << "cannot open " << utf8;
    if (fd >= 0) {
        std::uint8_t got[16] = {};
        EXPECT_EQ(FileLength(fd), static_cast<long long>(sizeof bytes));
        EXPECT_EQ(ReadFile(fd, got, sizeof got), static_cast<long long>(sizeof bytes));
        EXPECT_EQ(std::vector<std::uint8_t>(got, got + sizeof bytes),
                  std::vector<std::uint8_t>(bytes, bytes + sizeof bytes));
        CloseFile(fd);
    }
    ::DeleteFileW(file.c_str());
    ::RemoveDirectoryW(folder.c_str());
}

// Names the test gives the system for as long as it runs: DOS devices and
// values in the registry's list of serial ports, removed at its end however
// it ends.
class SystemPortNames {
  public:
    SystemPortNames() {
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                          REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    }
    ~SystemPortNames() {
        for (const auto& [name, target] : devices_) {
            ::DefineDosDeviceW(
                DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE,
                name.c_str(), target.c_str());
        }
        for (const std::wstring& value : values_) ::RegDeleteValueW(key_, value.c_str());
        if (key_ != nullptr) ::RegCloseKey(key_);
    }
    SystemPortNames(const SystemPortNames&) = delete;
    SystemPortNames& operator=(const SystemPortNames&) = delete;

    bool DosDevice(const wchar_t* name, const wchar_t* target) {
        if (!::DefineDosDeviceW(DDD_RAW_TARGET_PATH, name, target)) return false;
        devices_.emplace_back(name, target);
        return true;
    }
    bool Registered(const wchar_t* device, const wchar_t* name) {
        const auto bytes = static_cast<DWORD>((std::wcslen(name) + 1) * sizeof(wchar_t));
        if (key_ == nullptr ||
            ::RegSetValueExW(key_, device, 0, REG_SZ, reinterpret_cast<const BYTE*>(name), bytes) !=
                ERROR_SUCCESS) {
            return false;
        }
        values_.emplace_back(device);
        return true;
    }

  private:
    HKEY key_ = nullptr;
    std::vector<std::pair<std::wstring, std::wstring>> devices_;
    std::vector<std::wstring> values_;
};

// A port is what the system's list of DOS devices holds, as every list
// shows it: each once, by its COM name, COM3 before COM10; a driver's own
// name reaches the device namespace and keeps the driver's name from the
// registry. A name that only the registry gives opens nothing and is no
// port. (Names of five letters end in 0: Wine 8 defines "COM12" as "COM10".)
TEST(Win32SerialPorts, EachDosDevicePortOnceByItsComName) {
    SystemPortNames system;
    ASSERT_TRUE(system.DosDevice(L"COM10", L"\\Device\\VelstroTest10"));
    ASSERT_TRUE(system.DosDevice(L"com9", L"\\Device\\VelstroTest9"));
    ASSERT_TRUE(system.DosDevice(L"COM3", L"\\Device\\VelstroTest3"));
    ASSERT_TRUE(system.DosDevice(L"CNCA0", L"\\Device\\VelstroTestNull"));
    ASSERT_TRUE(system.Registered(L"\\Device\\VelstroTestNull", L"CNCA0"));
    ASSERT_TRUE(system.Registered(L"\\Device\\VelstroTest12", L"COM12"));

    std::vector<SerialPortInfo> ports = ListSerialPorts();
    auto at = [&ports](const std::string& name) {
        return std::find_if(ports.begin(), ports.end(),
                            [&name](const SerialPortInfo& p) { return p.name == name; }) -
               ports.begin();
    };
    auto count = [&ports](const std::string& name) {
        return std::count_if(ports.begin(), ports.end(),
                             [&name](const SerialPortInfo& p) { return p.name == name; });
    };
    std::string listed;
    for (const SerialPortInfo& port : ports) listed += " " + port.name + "=" + port.path;
    for (const char* name : {"COM3", "COM9", "COM10", "CNCA0"}) {
        EXPECT_EQ(count(name), 1) << name << " once, listed:" << listed;
    }
    EXPECT_EQ(count("COM12"), 0) << "a name only the registry gives, listed:" << listed;
    EXPECT_LT(at("COM3"), at("COM9")) << listed;
    EXPECT_LT(at("COM9"), at("COM10")) << listed;
    EXPECT_LT(at("COM10"), at("CNCA0")) << "COM names first:" << listed;
    for (const SerialPortInfo& port : ports) {
        if (port.name.compare(0, 3, "COM") == 0) {
            EXPECT_EQ(port.path, port.name) << "a COM port opens by its COM name";
        }
    }
    ASSERT_LT(at("CNCA0"), static_cast<std::ptrdiff_t>(ports.size())) << listed;
    const SerialPortInfo& driverNamed = ports[static_cast<std::size_t>(at("CNCA0"))];
    EXPECT_EQ(driverNamed.path, "\\\\.\\CNCA0");
    EXPECT_EQ(driverNamed.driver, "VelstroTestNull");
    ASSERT_LT(at("COM9"), static_cast<std::ptrdiff_t>(ports.size())) << listed;
    EXPECT_EQ(ports[static_cast<std::size_t>(at("COM9"))].driver, "VelstroTest9")
        << "the driver's name from the device the name stands for";

    // The COM names' listing says the same of each.
    for (const ComNameInfo& com : ListComNames(10)) {
        const bool isPort = count(com.name) == 1;
        EXPECT_EQ(com.present, isPort) << com.name << ", listed:" << listed;
        if (com.name == "COM9") {
            EXPECT_EQ(com.target, "\\Device\\VelstroTest9");
        }
    }
}

TEST(Win32Worker, RunsAtTheProgramsOwnPriority) {
    std::promise<int> priority;
    ASSERT_TRUE(StartWorker(
        [&priority] { priority.set_value(::GetThreadPriority(::GetCurrentThread())); }));
    EXPECT_EQ(priority.get_future().get(), ::GetThreadPriority(::GetCurrentThread()))
        << "the worker must not run below the program's priority";
}

// A port as another program may leave it: every kind of flow control, odd
// characters, another frame.
DCB SpoiltLine() {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 7;
    dcb.Parity = EVENPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fParity = 1;
    dcb.fOutX = 1;
    dcb.fInX = 1;
    dcb.fOutxCtsFlow = 1;
    dcb.fOutxDsrFlow = 1;
    dcb.fDsrSensitivity = 1;
    dcb.fNull = 1;
    dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    dcb.fRtsControl = RTS_CONTROL_TOGGLE;
    dcb.fErrorChar = 1;
    dcb.ErrorChar = '?';
    dcb.fAbortOnError = 1;
    dcb.XonLim = 17;
    dcb.XoffLim = 33;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    return dcb;
}

DCB DeviceLine() {
    DCB dcb = SpoiltLine();
    MakeDeviceLine(dcb);
    return dcb;
}

TEST(Win32LineSettings, TheDeviceLineFromAnyStart) {
    DCB fromZero{};
    MakeDeviceLine(fromZero);
    EXPECT_EQ(LineDifference(fromZero), "") << "from a port with no known settings";
    EXPECT_EQ(LineDifference(DeviceLine()), "") << "from a port with every flow control on";
}

// Each field as a driver may report it back. What drivers report their own
// way and what changes no byte on a line without parity passes.
TEST(Win32LineSettings, EachDifferenceInWords) {
    struct Case {
        const char* name;
        void (*readBack)(DCB&);
        const char* words;
    };
    const Case cases[] = {
        {"binary flag reported as set", [](DCB& d) { d.fBinary = 1; }, ""},
        {"parity check without a parity bit", [](DCB& d) { d.fParity = 1; }, ""},
        {"other XON/XOFF limits", [](DCB& d) { d.XonLim = d.XoffLim = 10; }, ""},
        {"other XON/XOFF characters", [](DCB& d) { d.XonChar = d.XoffChar = 0; }, ""},
        {"transmit on after XOFF", [](DCB& d) { d.fTXContinueOnXoff = 1; }, ""},
        {"9600 bit/s", [](DCB& d) { d.BaudRate = CBR_9600; }, "9600 bit/s"},
        {"115200 bit/s", [](DCB& d) { d.BaudRate = CBR_115200; }, "115200 bit/s"},
        {"an odd rate", [](DCB& d) { d.BaudRate = 38461; }, "38461 bit/s"},
        {"7 data bits", [](DCB& d) { d.ByteSize = 7; }, "fewer than 8 data bits"},
        {"9 data bits", [](DCB& d) { d.ByteSize = 9; }, "9 data bits"},
        {"even parity", [](DCB& d) { d.Parity = EVENPARITY; }, "parity"},
        {"mark parity", [](DCB& d) { d.Parity = MARKPARITY; }, "parity"},
        {"1.5 stop bits", [](DCB& d) { d.StopBits = ONE5STOPBITS; }, "1.5 stop bits"},
        {"2 stop bits", [](DCB& d) { d.StopBits = TWOSTOPBITS; }, "2 stop bits"},
        {"XON/XOFF out", [](DCB& d) { d.fOutX = 1; }, "XON/XOFF flow control"},
        {"XON/XOFF in", [](DCB& d) { d.fInX = 1; }, "XON/XOFF flow control"},
        {"CTS flow", [](DCB& d) { d.fOutxCtsFlow = 1; }, "RTS/CTS flow control"},
        {"RTS handshake", [](DCB& d) { d.fRtsControl = RTS_CONTROL_HANDSHAKE; },
         "RTS/CTS flow control"},
        {"DSR flow", [](DCB& d) { d.fOutxDsrFlow = 1; }, "DTR/DSR flow control"},
        {"DTR handshake", [](DCB& d) { d.fDtrControl = DTR_CONTROL_HANDSHAKE; },
         "DTR/DSR flow control"},
        {"DSR sensitivity", [](DCB& d) { d.fDsrSensitivity = 1; }, "DSR sensitivity"},
        {"null stripping", [](DCB& d) { d.fNull = 1; }, "null stripping"},
        {"RTS toggle", [](DCB& d) { d.fRtsControl = RTS_CONTROL_TOGGLE; },
         "RTS toggled with each write"},
        {"DTR on", [](DCB& d) { d.fDtrControl = DTR_CONTROL_ENABLE; }, "DTR on"},
        {"RTS off", [](DCB& d) { d.fRtsControl = RTS_CONTROL_DISABLE; }, "RTS off"},
    };
    for (const Case& c : cases) {
        DCB dcb = DeviceLine();
        c.readBack(dcb);
        EXPECT_EQ(LineDifference(dcb), c.words) << c.name;
    }
}

// A port that cannot read its modem lines (Wine's on a pseudo-terminal)
// reports DTR and RTS on whatever was set: their levels say nothing there,
// but flow control on them still stops the line.
TEST(Win32LineSettings, WithoutModemLinesOnlyTheirLevelsPass) {
    struct Case {
        const char* name;
        void (*readBack)(DCB&);
        const char* words;
    };
    const Case cases[] = {
        {"DTR on", [](DCB& d) { d.fDtrControl = DTR_CONTROL_ENABLE; }, ""},
        {"RTS off", [](DCB& d) { d.fRtsControl = RTS_CONTROL_DISABLE; }, ""},
        {"RTS handshake", [](DCB& d) { d.fRtsControl = RTS_CONTROL_HANDSHAKE; },
         "RTS/CTS flow control"},
        {"DTR handshake", [](DCB& d) { d.fDtrControl = DTR_CONTROL_HANDSHAKE; },
         "DTR/DSR flow control"},
        {"RTS toggle", [](DCB& d) { d.fRtsControl = RTS_CONTROL_TOGGLE; },
         "RTS toggled with each write"},
        {"CTS flow", [](DCB& d) { d.fOutxCtsFlow = 1; }, "RTS/CTS flow control"},
        {"9600 bit/s", [](DCB& d) { d.BaudRate = CBR_9600; }, "9600 bit/s"},
    };
    for (const Case& c : cases) {
        DCB dcb = DeviceLine();
        c.readBack(dcb);
        EXPECT_EQ(LineDifference(dcb, false), c.words) << c.name;
    }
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
        HANDLE h =
            ::CreateFileW(Wide(ResolvePortName(portName)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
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

// The line's settings as another program left them, XON/XOFF and hardware
// flow control included, are the line's again once the port is closed: the
// next program finds the line as it was.
TEST_F(Win32SerialPortOnLine, PutsTheLineBackAtClose) {
    HANDLE h = ::CreateFileW(Wide(ResolvePortName(portName)).c_str(), GENERIC_READ | GENERIC_WRITE,
                             0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DCB before{};
    before.DCBlength = sizeof before;
    ASSERT_TRUE(::GetCommState(h, &before));
    before.BaudRate = CBR_9600;
    before.ByteSize = 7;
    before.Parity = EVENPARITY;
    before.StopBits = TWOSTOPBITS;
    before.fDtrControl = DTR_CONTROL_ENABLE;
    before.fOutX = 1;
    before.fInX = 1;
    before.XonChar = 0x11;
    before.XoffChar = 0x13;
    EXPECT_TRUE(::SetCommState(h, &before));
    ::CloseHandle(h);
    const DCB left = SettingsOnTheLine();

    OpenResult r = OpenSerialPort(portName);
    ASSERT_NE(r.port, nullptr) << r.detail;
    r.port->Close();

    const DCB after = SettingsOnTheLine();
    EXPECT_EQ(after.BaudRate, left.BaudRate);
    EXPECT_EQ(after.ByteSize, left.ByteSize);
    EXPECT_EQ(after.Parity, left.Parity);
    EXPECT_EQ(after.StopBits, left.StopBits);
    EXPECT_EQ(after.fOutX, left.fOutX);
    EXPECT_EQ(after.fInX, left.fInX);
    EXPECT_EQ(after.XonChar, left.XonChar);
    EXPECT_EQ(after.XoffChar, left.XoffChar);

    // A plain line for the tests after this one.
    h = ::CreateFileW(Wide(ResolvePortName(portName)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DCB plain = after;
    plain.fOutX = 0;
    plain.fInX = 0;
    EXPECT_TRUE(::SetCommState(h, &plain));
    ::CloseHandle(h);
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
