#include "sim/devsim_program.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

#include "platform/posix/unique_fd.h"
#include "sim/device.h"
#include "sim/port_alias.h"
#include "sim/protocol_bytes.h"

namespace velstro::sim {

namespace {

// The signals that end a run (Ctrl-C, kill, a closed terminal or ssh
// session, Ctrl-\), blocked for as long as this lives, arrive as a readable
// descriptor that the device's loop waits on with its others: no handler
// runs, so no signal can land between a check and a wait, and every one of
// them ends the run through the same path, which removes the alias.
class InterruptSignals {
  public:
    InterruptSignals() {
        sigset_t set;
        ::sigemptyset(&set);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
        fd_.reset(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
    }
    ~InterruptSignals() {
        // Taken here, the signal that ended the run does not end the
        // process once it is unblocked.
        signalfd_siginfo info{};
        while (fd_.get() >= 0 && ::read(fd_.get(), &info, sizeof info) == sizeof info) {
        }
        fd_.reset();
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

    int readFd() const { return fd_.get(); }

  private:
    platform::UniqueFd fd_;
    sigset_t old_{};
};

bool SaveImage(const std::string& path, const std::vector<std::uint8_t>& flash) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(flash.data()),
               static_cast<std::streamsize>(flash.size()));
    return static_cast<bool>(file.flush());
}

std::string Where(const JobReport& job) {
    return job.lastStep ? FormatStepPoint(*job.lastStep) : "the start";
}

}  // namespace

int RunDevsim(const DevsimOptions& options, std::ostream& out, std::ostream& err) {
    InterruptSignals interrupt;
    Device device(options.device);
    std::string error;
    if (interrupt.readFd() < 0) {
        err << "velstro-devsim: cannot take the signals that end it: " << std::strerror(errno)
            << "\n";
        return 1;
    }
    if (!device.Open(&error)) {
        err << "velstro-devsim: cannot make a pseudo-terminal: " << error << "\n";
        return 1;
    }
    PortAlias alias;
    if (!options.alias.empty() && !alias.Create(options.alias, device.slavePath(), &error)) {
        err << "velstro-devsim: cannot make " << options.alias << ": " << error << "\n";
        return 1;
    }
    // The first line is the contract with scripts: they wait for it.
    out << device.slavePath() << std::endl;

    int jobNumber = 0;
    bool saveFailed = false;
    device.SetJobCallback([&](const JobReport& job) {
        ++jobNumber;
        if (job.completed() && !options.savePath.empty() &&
            !SaveImage(options.savePath, job.flash)) {
            err << "velstro-devsim: cannot write " << options.savePath << "\n";
            saveFailed = true;
        }
        if (options.summary) {
            out << "job " << jobNumber << ": " << JobEndName(job.end) << " at " << Where(job)
                << ", frames " << job.framesReceived << ", sum errors " << job.sumErrors
                << ", bad frames " << job.badFrames << ", bytes " << job.bytesReceived << std::endl;
        }
    });
    device.Run(interrupt.readFd());

    const std::vector<JobReport> jobs = device.jobs();
    if (device.status().hungUp) {
        err << "velstro-devsim: hung up at " << (jobs.empty() ? "the start" : Where(jobs.back()))
            << ", as asked\n";
        return 1;
    }
    if (jobs.empty() || !jobs.back().completed()) {
        err << "velstro-devsim: no job completed";
        if (!jobs.empty())
            err << " (the last was " << JobEndName(jobs.back().end) << " at " << Where(jobs.back())
                << ")";
        err << "\n";
        return 1;
    }
    return saveFailed ? 1 : 0;
}

}  // namespace velstro::sim
