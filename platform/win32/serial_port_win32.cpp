#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include "platform/open_failure_text.h"
#include "platform/port_names.h"
#include "platform/serial_port.h"
#include "platform/win32/line_settings_win32.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace velstro::platform {

namespace {

// What the port was set to before we opened it, put back at Close so that
// the next program finds the line as it left it.
struct SavedLine {
    bool haveState = false;
    DCB dcb{};
    bool haveTimeouts = false;
    COMMTIMEOUTS timeouts{};
};

SavedLine SaveLine(HANDLE port) {
    SavedLine saved;
    saved.dcb.DCBlength = sizeof saved.dcb;
    saved.haveState = ::GetCommState(port, &saved.dcb) != 0;
    saved.haveTimeouts = ::GetCommTimeouts(port, &saved.timeouts) != 0;
    return saved;
}

// The system's words for an error, to stand inside a sentence of ours.
std::string Reason(DWORD error) {
    std::string text = SystemErrorText(error);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// Sets the device's line (38400 8N1, DTR off, RTS on, no flow control of any
// kind) and the time-outs. SetCommState succeeds on drivers that keep part of
// the request, so the line is read back. Returns why the port cannot carry
// the job, empty when it can; on a refusal the caller puts the saved line
// back.
std::string ConfigureLine(HANDLE port, const SavedLine& saved) {
    // Without known settings to keep, a plain line without flow control or
    // special characters is the start.
    DCB dcb = saved.haveState ? saved.dcb : DCB{};
    MakeDeviceLine(dcb);
    if (!::SetCommState(port, &dcb)) return LineRefusal(Reason(::GetLastError()));
    DCB taken{};
    taken.DCBlength = sizeof taken;
    if (!::GetCommState(port, &taken)) {
        return LineRefusal("reading them back failed: " + Reason(::GetLastError()));
    }
    // A port without modem lines, such as a pseudo-terminal behind Wine,
    // fails this and reports DTR and RTS on whatever was set.
    DWORD modemStatus = 0;
    const bool modemLinesKnown = ::GetCommModemStatus(port, &modemStatus) != 0;
    const std::string kept = LineDifference(taken, modemLinesKnown);
    if (!kept.empty()) return LineRefusal("it kept " + kept);

    // A one-byte read ends as soon as a byte is there, or with none after
    // about 10 ms; writes have no time limit. Without them a read would wait
    // for ever for a byte.
    COMMTIMEOUTS cto{};
    cto.ReadIntervalTimeout = 10;
    cto.ReadTotalTimeoutMultiplier = 0;
    cto.ReadTotalTimeoutConstant = 10;
    cto.WriteTotalTimeoutMultiplier = 0;
    cto.WriteTotalTimeoutConstant = 0;
    if (!::SetCommTimeouts(port, &cto)) {
        return "the driver did not accept the read time-out of 10 ms (" + Reason(::GetLastError()) +
               ")";
    }
    return {};
}

// Puts back what SaveLine found. The port may have failed under us (an
// unplugged adapter): then the calls fail and there is nothing to put back.
void RestoreLine(HANDLE port, SavedLine& saved) {
    if (saved.haveState) (void)::SetCommState(port, &saved.dcb);
    if (saved.haveTimeouts) (void)::SetCommTimeouts(port, &saved.timeouts);
}

OpenFailure FailureOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_UNIT:
        case ERROR_DEV_NOT_EXIST:
            return OpenFailure::kNoSuchPort;
        // A COM port that another program holds answers "access denied".
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_BUSY:
            return OpenFailure::kBusy;
        case ERROR_PRIVILEGE_NOT_HELD:
            return OpenFailure::kPermission;
        default:
            return OpenFailure::kOther;
    }
}

class Win32SerialPort final : public SerialPort {
  public:
    Win32SerialPort(UniqueHandle port, UniqueHandle closed, UniqueHandle done, SavedLine saved)
        : port_(std::move(port)),
          closedEvent_(std::move(closed)),
          ioDone_(std::move(done)),
          saved_(saved) {}
    ~Win32SerialPort() override { Close(); }

    ReadOutcome ReadByte(std::uint8_t& byte) override {
        std::lock_guard<std::mutex> io(io_);
        if (closed_.load()) return ReadOutcome::kFailure;
        OVERLAPPED ov{};
        ov.hEvent = ioDone_.get();
        std::uint8_t got = 0;
        BOOL started = ::ReadFile(port_.get(), &got, 1, nullptr, &ov);
        DWORD count = 0;
        if (!Finish(ov, started, count)) return ReadOutcome::kFailure;
        if (count == 0) return ReadOutcome::kNoByte;
        byte = got;
        return ReadOutcome::kByte;
    }

    bool Write(const std::uint8_t* data, std::size_t count) override {
        std::lock_guard<std::mutex> io(io_);
        std::size_t sent = 0;
        while (sent < count) {
            if (closed_.load()) return false;
            OVERLAPPED ov{};
            ov.hEvent = ioDone_.get();
            auto chunk = static_cast<DWORD>(std::min<std::size_t>(count - sent, MAXDWORD));
            BOOL started = ::WriteFile(port_.get(), data + sent, chunk, nullptr, &ov);
            DWORD written = 0;
            if (!Finish(ov, started, written)) return false;
            if (written == 0) {
                // No time limit is set, so a write that ends with nothing
                // taken means the port has stopped taking bytes.
                failure_ = "the port took no byte of a write";
                return false;
            }
            sent += written;
        }
        return true;
    }

    void Close() override {
        if (closed_.exchange(true)) return;
        // Wake a read or write that waits in Finish; it cancels its I/O and
        // gives the lock back once the system is done with its buffer. Only
        // then are the line's settings put back and the handle closed, so no
        // late call can reach a handle value the system has handed out again.
        (void)::SetEvent(closedEvent_.get());
        std::lock_guard<std::mutex> io(io_);
        RestoreLine(port_.get(), saved_);
        port_.reset();
    }

    std::string FailureReason() const override { return failure_; }

  private:
    // Waits for the overlapped call to end, or for Close. True with the byte
    // count when the call succeeded; false when it failed or was cancelled.
    // A failure that Close did not cause leaves its reason in failure_.
    bool Finish(OVERLAPPED& ov, BOOL started, DWORD& count) {
        if (!started) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_IO_PENDING) return Failed(error);
        }
        HANDLE events[2] = {ioDone_.get(), closedEvent_.get()};
        DWORD woke = ::WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0) {
            const DWORD error = woke == WAIT_FAILED ? ::GetLastError() : ERROR_SUCCESS;
            // Close, or a failed wait: the system must let go of the buffer on
            // this stack before we return.
            (void)::CancelIoEx(port_.get(), &ov);
            (void)::GetOverlappedResult(port_.get(), &ov, &count, TRUE);
            return woke == WAIT_FAILED ? Failed(error) : false;
        }
        if (::GetOverlappedResult(port_.get(), &ov, &count, FALSE)) return true;
        // A read that ran out its time-out ends with STATUS_TIMEOUT, which
        // some layers (Wine among them) pass on as ERROR_TIMEOUT: no byte, no
        // failure.
        const DWORD error = ::GetLastError();
        return error == ERROR_TIMEOUT || Failed(error);
    }

    bool Failed(DWORD error) {
        // After Close every call fails on purpose: that is no fault of the line.
        if (!closed_.load()) failure_ = SystemErrorText(error);
        return false;
    }

    std::mutex io_;
    std::atomic<bool> closed_{false};
    UniqueHandle port_;
    UniqueHandle closedEvent_;  // manual reset, set once by Close
    UniqueHandle ioDone_;       // the overlapped calls' event
    SavedLine saved_;           // put back by Close, under io_
    std::string failure_;       // the worker's own: written and read on its thread
};

}  // namespace

OpenResult OpenSerialPort(const std::string& name) {
    OpenResult result;
    if (name.empty()) {
        result.failure = OpenFailure::kNoSuchPort;
        result.detail = "no port name given";
        return result;
    }
    std::string path = ResolvePortName(name);
    result.path = path;
    // Overlapped, so that Close on another thread can wake a pending call.
    UniqueHandle port(::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED,
                                    nullptr));
    if (!port.valid()) {
        DWORD error = ::GetLastError();
        result.failure = FailureOf(error);
        result.detail = path + ": " + SystemErrorText(error);
        return result;
    }
    // A disk file or a pipe knows no read time-out: a read would never end.
    if (::GetFileType(port.get()) != FILE_TYPE_CHAR) {
        result.failure = OpenFailure::kNotASerialPort;
        result.detail = path + ": not a serial port";
        return result;
    }
    UniqueHandle closed(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle done(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!closed.valid() || !done.valid()) {
        result.failure = OpenFailure::kOther;
        result.detail = "CreateEvent: " + SystemErrorText(::GetLastError());
        return result;
    }
    SavedLine saved = SaveLine(port.get());
    const std::string refused = ConfigureLine(port.get(), saved);
    if (!refused.empty()) {
        // A refused SetCommState may still have changed part of the line.
        RestoreLine(port.get(), saved);
        result.failure = OpenFailure::kSettingsRefused;
        result.detail = path + ": " + refused;
        return result;
    }
    result.port = std::make_unique<Win32SerialPort>(std::move(port), std::move(closed),
                                                    std::move(done), saved);
    return result;
}

}  // namespace velstro::platform
