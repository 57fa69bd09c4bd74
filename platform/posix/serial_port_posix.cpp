#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/mutex.h"
#include "platform/open_failure_text.h"
#include "platform/port_names.h"
#include "platform/posix/line_settings_posix.h"
#include "platform/posix/own_terminal_linux.h"
#include "platform/posix/tty_driver_linux.h"
#include "platform/serial_port.h"
#include "platform/unique_fd.h"
#include "platform/wake_event.h"

namespace velstro::platform {

namespace {

constexpr int kReadTimeoutMs = 10;
constexpr int kModemLines = TIOCM_DTR | TIOCM_RTS;
constexpr const char* kHungUp = "the line hung up";

OpenFailure FailureOf(int err) {
    switch (err) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
            return OpenFailure::kNoSuchPort;
        case EBUSY:
        case EWOULDBLOCK:
            return OpenFailure::kBusy;
        case EACCES:
        case EPERM:
        case EROFS:
            return OpenFailure::kPermission;
        case ENOTTY:
            return OpenFailure::kNotASerialPort;
        default:
            return OpenFailure::kOther;
    }
}

class PosixSerialPort final : public SerialPort {
  public:
    PosixSerialPort(UniqueFd fd, WakeEvent wake) : fd_(std::move(fd)), wake_(std::move(wake)) {}
    ~PosixSerialPort() override { Close(); }

    // Saves what the port had, makes it exclusive and sets the device's line.
    // Returns what the driver did instead ("it kept 9600 bit/s"), empty when
    // the line is as asked; the caller closes a refused port, which puts
    // everything back.
    std::string TakeLine() {
        // Not shared yet: the lock is only for the analysis's sake.
        MutexLock io(io_);
        int fd = fd_.get();
        termios found{};
        if (::tcgetattr(fd, &found) == 0) {
            termiosBefore_ = found;
        } else {
            // No known settings to keep: start from a plain raw line.
            found = termios{};
            found.c_cflag = CREAD | CLOCAL;
        }
        int lines = 0;
        if (::ioctl(fd, TIOCMGET, &lines) == 0) modemBefore_ = lines;
        (void)::ioctl(fd, TIOCEXCL);
        exclusive_ = true;

        termios wanted = found;
        MakeDeviceLine(wanted);
        (void)::tcsetattr(fd, TCSANOW, &wanted);
        // tcsetattr succeeds when the driver took any part of the request:
        // only reading the settings back shows what it kept.
        termios taken{};
        if (::tcgetattr(fd, &taken) != 0) {
            return std::string("reading them back failed: ") + std::strerror(errno);
        }
        std::string kept = LineDifference(taken);
        if (!kept.empty()) return "it kept " + kept;

        // DTR off, RTS on. A pseudo-terminal has no modem lines: its refusal
        // is ignored like any other configuration failure.
        int dtr = TIOCM_DTR;
        int rts = TIOCM_RTS;
        (void)::ioctl(fd, TIOCMBIC, &dtr);
        (void)::ioctl(fd, TIOCMBIS, &rts);

        // The loader waits for an echo after every byte: a USB adapter that
        // holds each echo for its 16 ms latency timer would stretch seconds
        // into a minute.
        flagsBefore_ = EnableLowLatency(fd);

        int linesNow = 0;
        const bool linesKnown = ::ioctl(fd, TIOCMGET, &linesNow) == 0;
        settings_ = DescribeLine(taken, linesNow, linesKnown);
        if (flagsBefore_) settings_ += ", low latency";
        return {};
    }

    // The line as the driver reported it once ours was applied.
    const std::string& Settings() const { return settings_; }

    ReadOutcome ReadByte(std::uint8_t& byte) override {
        MutexLock io(io_);
        if (closed_.load()) return ReadOutcome::kFailure;
        pollfd fds[2] = {{fd_.get(), POLLIN, 0}, {wake_.Descriptor(), POLLIN, 0}};
        int ready = ::poll(fds, 2, kReadTimeoutMs);
        if (ready < 0) return errno == EINTR ? ReadOutcome::kNoByte : ReadFailed(errno);
        if (ready == 0) return ReadOutcome::kNoByte;
        if (fds[1].revents != 0) return ReadOutcome::kFailure;
        if ((fds[0].revents & POLLNVAL) != 0) return ReadFailed(EBADF);
        if ((fds[0].revents & POLLERR) != 0) return ReadFailed(EIO);
        // POLLHUP with data still queued: read the data first; the read that
        // follows the last byte fails.
        ssize_t n = ::read(fd_.get(), &byte, 1);
        if (n == 1) return ReadOutcome::kByte;
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return (fds[0].revents & POLLHUP) != 0 ? ReadFailed(0) : ReadOutcome::kNoByte;
        }
        // 0 is a hung-up line, not an empty one: it would return 0 for ever.
        return ReadFailed(n == 0 ? 0 : errno);
    }

    bool Write(const std::uint8_t* data, std::size_t count) override {
        MutexLock io(io_);
        std::size_t sent = 0;
        while (sent < count) {
            if (closed_.load()) return false;
            ssize_t n = ::write(fd_.get(), data + sent, count - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return WriteFailed(errno);
            // The driver's buffer is full: wait for room, or for Close.
            pollfd fds[2] = {{fd_.get(), POLLOUT, 0}, {wake_.Descriptor(), POLLIN, 0}};
            int ready = ::poll(fds, 2, -1);
            if (ready < 0 && errno != EINTR) return WriteFailed(errno);
            if (fds[1].revents != 0) return false;
            if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                return WriteFailed((fds[0].revents & POLLNVAL) != 0 ? EBADF : EIO);
            }
        }
        return true;
    }

    void Close() override {
        if (closed_.exchange(true)) return;
        // Wake a read or write that waits in poll; it gives the lock back at
        // once, and only then is the descriptor closed, so no late call can
        // reach a number the kernel has handed out again.
        wake_.Signal();
        MutexLock io(io_);
        PutLineBack();
        fd_.reset();  // also drops the flock
        // Nothing reads the wake-up descriptor once closed_ is set.
        wake_.Close();
    }

    std::string FailureReason() const override {
        // After Close a failure is the cancel itself, not the line's doing.
        if (closed_.load()) return {};
        return failure_;
    }

  private:
    std::string settings_;
    // Records why the line failed: a hang-up (the other end closed, an adapter
    // unplugged; err 0) says so; anything else in the system's words.
    void NoteFailure(int err) REQUIRES(io_) {
        pollfd p{fd_.get(), 0, 0};
        bool hungUp = err == 0 || (::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0);
        failure_ = hungUp ? kHungUp : std::strerror(err);
    }
    ReadOutcome ReadFailed(int err) REQUIRES(io_) {
        NoteFailure(err);
        return ReadOutcome::kFailure;
    }
    bool WriteFailed(int err) REQUIRES(io_) {
        NoteFailure(err);
        return false;
    }

    // Leaves the port as it was found: the next program (a terminal, the
    // user's own tools) gets the line settings, modem lines and latency it
    // had. Pending output is not waited for: after a cancel it may never
    // drain. An unplugged adapter refuses all of it; nothing is reported.
    void PutLineBack() REQUIRES(io_) {
        int fd = fd_.get();
        // The latency setting outlives the descriptor.
        if (flagsBefore_) RestoreLowLatency(fd, *flagsBefore_);
        if (termiosBefore_) (void)::tcsetattr(fd, TCSANOW, &*termiosBefore_);
        if (modemBefore_) {
            // Only the lines we drive; the others are inputs.
            int on = *modemBefore_ & kModemLines;
            int off = ~*modemBefore_ & kModemLines;
            (void)::ioctl(fd, TIOCMBIS, &on);
            (void)::ioctl(fd, TIOCMBIC, &off);
        }
        if (exclusive_) (void)::ioctl(fd, TIOCNXCL);
    }

    Mutex io_;
    std::atomic<bool> closed_{false};
    UniqueFd fd_ GUARDED_BY(io_);
    WakeEvent wake_;
    // What the port had before TakeLine.
    std::optional<termios> termiosBefore_ GUARDED_BY(io_);
    std::optional<int> modemBefore_ GUARDED_BY(io_);
    std::optional<int> flagsBefore_ GUARDED_BY(io_);
    bool exclusive_ GUARDED_BY(io_) = false;
    // The worker's own: written and read only by ReadByte, Write and
    // FailureReason.
    std::string failure_;
};

}  // namespace

OpenResult OpenSerialPort(const std::string& name) {
    OpenResult result;
    if (name.empty()) {
        result.failure = OpenFailure::kNoSuchPort;
        result.detail = "no port name given";
        return result;
    }
    std::string refusal;
    std::string path = ResolvePortName(name, &refusal);
    if (path.empty()) {
        result.failure = OpenFailure::kOther;
        result.detail = refusal;
        return result;
    }
    result.path = path;
    // Opening the multiplexer makes a new pseudo-terminal that no device is
    // on: the job would wait for an answer that can never come.
    if (IsPseudoTerminalMultiplexer(path)) {
        result.failure = OpenFailure::kNotASerialPort;
        result.detail = path + ": the pseudo-terminal multiplexer, not a port";
        return result;
    }
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        result.failure = FailureOf(errno);
        result.detail = path + ": " + std::strerror(errno);
        return result;
    }
    if (!::isatty(fd.get())) {
        result.failure = OpenFailure::kNotASerialPort;
        result.detail = path + ": not a serial port";
        return result;
    }
    // Before anything is set or sent: the user's own terminal is no device.
    if (IsOwnTerminal(fd.get())) {
        result.failure = OpenFailure::kOwnTerminal;
        result.detail = path + ": this program's own terminal";
        return result;
    }
    // TIOCEXCL keeps other openers out, but not root; flock covers that and
    // programs that honour it.
    if (ExclusiveElsewhere(fd.get()) || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        result.failure = OpenFailure::kBusy;
        result.detail = path + ": held by another program";
        return result;
    }
    WakeEvent wake;
    if (!wake.valid()) {
        result.failure = OpenFailure::kOther;
        result.detail = std::string("eventfd: ") + std::strerror(errno);
        return result;
    }
    auto port = std::make_unique<PosixSerialPort>(std::move(fd), std::move(wake));
    std::string refused = port->TakeLine();
    if (!refused.empty()) {
        port->Close();
        result.failure = OpenFailure::kSettingsRefused;
        result.detail = path + ": " + LineRefusal(refused);
        return result;
    }
    result.settings = port->Settings();
    result.port = std::move(port);
    return result;
}

}  // namespace velstro::platform
