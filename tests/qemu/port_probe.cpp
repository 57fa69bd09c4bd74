// A small static program for the QEMU guest, whose busybox has no setserial
// and no modem-line query. It looks at a serial port from beside the program
// that holds it (root passes TIOCEXCL) and times how fast a job ends after a
// USB adapter is pulled.
//
//   port_probe serial PORT        low_latency=0|1 type=N (TIOCGSERIAL)
//   port_probe modem PORT         dtr=0|1 rts=0|1 (TIOCMGET)
//   port_probe hold PORT NAME
//       opens PORT and keeps it open; each SIGUSR1 appends a line
//       "dtr=0|1 rts=0|1 low_latency=0|1" to NAME.looks, SIGTERM ends it.
//       Every open of a port raises DTR and RTS (the kernel does so for a
//       non-blocking open), so a look during a job must use a descriptor
//       opened before the job began.
//   port_probe run NAME -- PROGRAM ARG...
//       runs PROGRAM with SIGINT and SIGQUIT as a terminal would leave them
//       (a shell's background job has them ignored); NAME.pid gets its
//       process id, NAME.unplug-ms the milliseconds from the kernel's
//       "USB disconnect" to PROGRAM's end when a disconnect came, then the
//       milliseconds from PROGRAM's start (its fork) to the disconnect, and
//       NAME.status, last, its exit status (128+N when signal N ended it).
//       The probe ends with that status.
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int OpenPort(const char* path) {
    // O_NONBLOCK: a port without carrier must not hold the open.
    int fd = ::open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) std::fprintf(stderr, "port_probe: %s: %s\n", path, std::strerror(errno));
    return fd;
}

int ShowSerial(const char* path) {
    int fd = OpenPort(path);
    if (fd < 0) return 1;
    serial_struct info{};
    int rc = ::ioctl(fd, TIOCGSERIAL, &info);
    ::close(fd);
    if (rc != 0) {
        std::fprintf(stderr, "port_probe: TIOCGSERIAL on %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    std::printf("low_latency=%d type=%d\n", (info.flags & ASYNC_LOW_LATENCY) != 0 ? 1 : 0,
                info.type);
    return 0;
}

int ShowModem(const char* path) {
    int fd = OpenPort(path);
    if (fd < 0) return 1;
    int lines = 0;
    int rc = ::ioctl(fd, TIOCMGET, &lines);
    ::close(fd);
    if (rc != 0) {
        std::fprintf(stderr, "port_probe: TIOCMGET on %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    std::printf("dtr=%d rts=%d\n", (lines & TIOCM_DTR) != 0 ? 1 : 0,
                (lines & TIOCM_RTS) != 0 ? 1 : 0);
    return 0;
}

// One line: the modem lines and the low-latency flag, read from fd.
bool Look(int fd, std::string& line) {
    int lines = 0;
    serial_struct info{};
    if (::ioctl(fd, TIOCMGET, &lines) != 0 || ::ioctl(fd, TIOCGSERIAL, &info) != 0) return false;
    line = "dtr=" + std::to_string((lines & TIOCM_DTR) != 0 ? 1 : 0) +
           " rts=" + std::to_string((lines & TIOCM_RTS) != 0 ? 1 : 0) +
           " low_latency=" + std::to_string((info.flags & ASYNC_LOW_LATENCY) != 0 ? 1 : 0) + "\n";
    return true;
}

bool AppendFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "a");
    if (f == nullptr) return false;
    bool ok = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && ok;
}

int Hold(const char* path, const std::string& name) {
    sigset_t set;
    ::sigemptyset(&set);
    ::sigaddset(&set, SIGUSR1);
    ::sigaddset(&set, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    int sfd = ::signalfd(-1, &set, SFD_CLOEXEC);
    int fd = OpenPort(path);
    if (fd < 0 || sfd < 0) return 1;
    (void)AppendFile(name + ".looks", "");
    for (;;) {
        signalfd_siginfo info{};
        if (::read(sfd, &info, sizeof info) != sizeof info) return 1;
        if (info.ssi_signo == SIGTERM) break;
        std::string line;
        if (!Look(fd, line)) line = std::string("error=") + std::strerror(errno) + "\n";
        (void)AppendFile(name + ".looks", line);
    }
    ::close(fd);
    return 0;
}

double NowMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The kernel's own time of a /dev/kmsg record ("prio,seq,usec,flags;text"),
// in ms; -1 when it cannot be read.
double RecordMs(const char* record) {
    unsigned prio = 0;
    unsigned long long seq = 0;
    unsigned long long usec = 0;
    if (std::sscanf(record, "%u,%llu,%llu", &prio, &seq, &usec) != 3) return -1;
    return static_cast<double>(usec) / 1e3;
}

// The kernel time of the first record read from kmsg that holds `text`, or
// -1 when none is there yet. Each read returns one whole record.
double ReadRecord(int kmsg, const char* text) {
    char record[2048];
    double at = -1;
    for (;;) {
        ssize_t n = ::read(kmsg, record, sizeof record - 1);
        if (n < 0 && errno == EPIPE) continue;  // records overwritten meanwhile
        if (n <= 0) return at;
        record[n] = '\0';
        if (at < 0 && std::strstr(record, text) != nullptr) at = RecordMs(record);
    }
}

// CLOCK_MONOTONIC minus the kernel log's clock, from a record of our own:
// on a busy host the probe may read the disconnect record late, and the
// record's own time is when the kernel saw it.
double LogClockOffset(int kmsg) {
    int out = ::open("/dev/kmsg", O_WRONLY | O_CLOEXEC);
    if (out < 0) return 0;
    const char mark[] = "port_probe: clock mark\n";
    double before = NowMs();
    (void)!::write(out, mark, sizeof mark - 1);
    double after = NowMs();
    ::close(out);
    pollfd fd{kmsg, POLLIN, 0};
    for (int i = 0; i < 100; ++i) {
        (void)::poll(&fd, 1, 10);
        double at = ReadRecord(kmsg, "port_probe: clock mark");
        if (at >= 0) return (before + after) / 2 - at;
    }
    return 0;
}

bool WriteFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    bool ok = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && ok;
}

int Run(const std::string& name, char** program) {
    int kmsg = ::open("/dev/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (kmsg < 0) {
        std::fprintf(stderr, "port_probe: /dev/kmsg: %s\n", std::strerror(errno));
        return 125;
    }
    ::lseek(kmsg, 0, SEEK_END);  // only what happens from now on
    const double offset = LogClockOffset(kmsg);

    sigset_t chld;
    ::sigemptyset(&chld);
    ::sigaddset(&chld, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &chld, nullptr);
    int sfd = ::signalfd(-1, &chld, SFD_CLOEXEC);

    const double startedAt = NowMs();
    pid_t child = ::fork();
    if (child == 0) {
        ::sigprocmask(SIG_UNBLOCK, &chld, nullptr);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
        ::execvp(program[0], program);
        std::fprintf(stderr, "port_probe: %s: %s\n", program[0], std::strerror(errno));
        ::_exit(127);
    }
    if (child < 0 || !WriteFile(name + ".pid", std::to_string(child) + "\n")) {
        std::fprintf(stderr, "port_probe: cannot start %s\n", program[0]);
        return 125;
    }
    double disconnectAt = -1;
    int status = 0;
    for (;;) {
        pollfd fds[2] = {{sfd, POLLIN, 0}, {kmsg, POLLIN, 0}};
        (void)::poll(fds, disconnectAt < 0 ? 2 : 1, -1);
        if (disconnectAt < 0 && (fds[1].revents & POLLIN) != 0) {
            double at = ReadRecord(kmsg, "USB disconnect");
            if (at >= 0) disconnectAt = at + offset;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            signalfd_siginfo info{};
            (void)!::read(sfd, &info, sizeof info);
            if (::waitpid(child, &status, WNOHANG) == child) break;
        }
    }
    double endedAt = NowMs();
    // The record may have come in the same instant as the end.
    if (double at = ReadRecord(kmsg, "USB disconnect"); disconnectAt < 0 && at >= 0) {
        disconnectAt = at + offset;
    }
    if (disconnectAt >= 0) {
        char ms[64];
        std::snprintf(ms, sizeof ms, "%.1f %.1f\n", endedAt - disconnectAt,
                      disconnectAt - startedAt);
        (void)WriteFile(name + ".unplug-ms", ms);
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    (void)WriteFile(name + ".status", std::to_string(code) + "\n");
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "serial") == 0) return ShowSerial(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "modem") == 0) return ShowModem(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0) return Hold(argv[2], argv[3]);
    if (argc >= 5 && std::strcmp(argv[1], "run") == 0 && std::strcmp(argv[3], "--") == 0) {
        return Run(argv[2], argv + 4);
    }
    std::fprintf(
        stderr,
        "usage: port_probe serial PORT | modem PORT | hold PORT NAME | run NAME -- PROGRAM...\n");
    return 2;
}
