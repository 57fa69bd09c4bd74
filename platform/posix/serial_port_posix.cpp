#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/port_names.h"
#include "platform/posix/low_latency_linux.h"
#include "platform/serial_port.h"
#include "platform/unique_fd.h"

namespace velstro::platform {

namespace {

constexpr int kReadTimeoutMs = 10;

// Raw 38400 8N1: every byte value passes unchanged in both directions. Linux
// ports start with XON/XOFF on, which would swallow 0x11 and 0x13 of the
// loader and the image, so software flow control goes; the hardware flow
// control bit stays as the port had it.
void ConfigureLine(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        // No known settings to keep: start from a plain raw line.
        std::memset(&tio, 0, sizeof tio);
        tio.c_cflag = CREAD | CLOCAL;
    }
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    (void)::tcsetattr(fd, TCSANOW, &tio);

    // DTR off, RTS on. A pseudo-terminal has no modem lines: its refusal is
    // ignored like any other configuration failure.
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    (void)::ioctl(fd, TIOCMBIC, &dtr);
    (void)::ioctl(fd, TIOCMBIS, &rts);
}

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
    PosixSerialPort(UniqueFd fd, UniqueFd wake, std::optional<int> flagsBefore)
        : fd_(std::move(fd)), wake_(std::move(wake)), flagsBefore_(flagsBefore) {}
    ~PosixSerialPort() override { Close(); }

    ReadOutcome ReadByte(std::uint8_t& byte) override {
        std::lock_guard<std::mutex> io(io_);
        if (closed_.load()) return ReadOutcome::kFailure;
        pollfd fds[2] = {{fd_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        int ready = ::poll(fds, 2, kReadTimeoutMs);
        if (ready < 0) return errno == EINTR ? ReadOutcome::kNoByte : ReadOutcome::kFailure;
        if (ready == 0) return ReadOutcome::kNoByte;
        if (fds[1].revents != 0) return ReadOutcome::kFailure;
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return ReadOutcome::kFailure;
        // POLLHUP with data still queued: read the data first; the read that
        // follows the last byte fails.
        ssize_t n = ::read(fd_.get(), &byte, 1);
        if (n == 1) return ReadOutcome::kByte;
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return (fds[0].revents & POLLHUP) != 0 ? ReadOutcome::kFailure : ReadOutcome::kNoByte;
        }
        // 0 is a hung-up line, not an empty one: it would return 0 for ever.
        return ReadOutcome::kFailure;
    }

    bool Write(const std::uint8_t* data, std::size_t count) override {
        std::lock_guard<std::mutex> io(io_);
        std::size_t sent = 0;
        while (sent < count) {
            if (closed_.load()) return false;
            ssize_t n = ::write(fd_.get(), data + sent, count - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            // The driver's buffer is full: wait for room, or for Close.
            pollfd fds[2] = {{fd_.get(), POLLOUT, 0}, {wake_.get(), POLLIN, 0}};
            int ready = ::poll(fds, 2, -1);
            if (ready < 0 && errno != EINTR) return false;
            if (fds[1].revents != 0) return false;
            if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
        }
        return true;
    }

    void Close() override {
        if (closed_.exchange(true)) return;
        // Wake a read or write that waits in poll; it gives the lock back at
        // once, and only then is the descriptor closed, so no late call can
        // reach a number the kernel has handed out again.
        std::uint64_t one = 1;
        (void)!::write(wake_.get(), &one, sizeof one);
        std::lock_guard<std::mutex> io(io_);
        // The latency setting outlives the descriptor: leave the port as found.
        if (flagsBefore_) RestoreLowLatency(fd_.get(), *flagsBefore_);
        (void)::ioctl(fd_.get(), TIOCNXCL);
        fd_.reset();  // also drops the flock
        // Nothing reads the wake-up descriptor once closed_ is set.
        wake_.reset();
    }

  private:
    std::mutex io_;
    std::atomic<bool> closed_{false};
    UniqueFd fd_;
    UniqueFd wake_;
    std::optional<int> flagsBefore_;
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
    // TIOCEXCL keeps other openers out, but not root; flock covers that and
    // programs that honour it.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        result.failure = OpenFailure::kBusy;
        result.detail = path + ": held by another program";
        return result;
    }
    (void)::ioctl(fd.get(), TIOCEXCL);
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid()) {
        result.failure = OpenFailure::kOther;
        result.detail = std::string("eventfd: ") + std::strerror(errno);
        return result;
    }
    ConfigureLine(fd.get());
    // The loader waits for an echo after every byte: a USB adapter that holds
    // each echo for its 16 ms latency timer would stretch seconds into a minute.
    std::optional<int> flagsBefore = EnableLowLatency(fd.get());
    result.port = std::make_unique<PosixSerialPort>(std::move(fd), std::move(wake), flagsBefore);
    return result;
}

}  // namespace velstro::platform
