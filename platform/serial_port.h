#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velstro::platform {

// What one read of one byte brought. "No byte" is a time-out, never a failure:
// callers read again or test their own time limit.
enum class ReadOutcome { kFailure, kNoByte, kByte };

// An open serial port, configured for the device (38400 bit/s 8N1, raw).
//
// Thread contract: ReadByte and Write are called from one thread (the job's
// worker). Close may be called from any thread, at any moment, any number of
// times: it wakes a pending ReadByte or Write at once, every later call fails,
// and no call ever reaches a descriptor the system has handed out again.
class SerialPort {
  public:
    virtual ~SerialPort() = default;

    // Waits about 10 ms for one byte; returns the moment one is there.
    // A hung-up or vanished line is kFailure, never kNoByte.
    virtual ReadOutcome ReadByte(std::uint8_t& byte) = 0;

    // Sends all bytes in order, without a time limit; false when the port
    // fails or is closed meanwhile.
    virtual bool Write(const std::uint8_t* data, std::size_t count) = 0;

    // Releases the port (lock and descriptor) once, putting back the line
    // settings it found; later calls do nothing.
    virtual void Close() = 0;

    // Why the last ReadByte or Write failed when Close had not been called
    // (a hung-up line, an unplugged adapter), in the system's words; empty
    // when unknown. Same thread as ReadByte and Write.
    virtual std::string FailureReason() const { return {}; }
};

// Why a port could not be opened, for the user's hint.
enum class OpenFailure {
    kNone,
    kNoSuchPort,
    kBusy,
    kPermission,
    kNotASerialPort,
    kOwnTerminal,      // the terminal the program runs in, refused untouched
    kSettingsRefused,  // the driver did not take the device's line settings
    kOther
};

struct OpenResult {
    std::unique_ptr<SerialPort> port;  // null when the open failed
    OpenFailure failure = OpenFailure::kNone;
    std::string detail;  // the system's own words, for logs and hints
    std::string path;    // the device the name stood for, when it got that far
};

// Opens a serial port of this system by name for the device: exclusive,
// 38400 8N1, nothing translated, DTR off and RTS on, reads that end after
// about 10 ms and writes without a time limit. On POSIX the name is a path,
// or COMn through the user's alias; on Windows "COM1", with "COM10" and
// above reaching the device namespace.
OpenResult OpenSerialPort(const std::string& name);

}  // namespace velstro::platform
