#include "sim/devsim_program.h"

#include <signal.h>

#include <fstream>
#include <ostream>

#include "sim/device.h"
#include "sim/port_alias.h"
#include "sim/protocol_bytes.h"
#include "sim/wakeup.h"

namespace velstro::sim {

namespace {

// The write end of the self-pipe that ends the run; the handler only writes
// one byte to it.
volatile sig_atomic_t g_interrupt_fd = -1;

extern "C" void OnInterrupt(int) {
    if (g_interrupt_fd >= 0) SignalFd(g_interrupt_fd);
}

// Routes SIGINT and SIGTERM to a wake-up pipe for as long as it lives.
class InterruptPipe {
  public:
    InterruptPipe() {
        g_interrupt_fd = pipe_.write_fd();
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &old_int_);
        ::sigaction(SIGTERM, &action, &old_term_);
    }
    ~InterruptPipe() {
        ::sigaction(SIGINT, &old_int_, nullptr);
        ::sigaction(SIGTERM, &old_term_, nullptr);
        g_interrupt_fd = -1;
    }
    InterruptPipe(const InterruptPipe&) = delete;
    InterruptPipe& operator=(const InterruptPipe&) = delete;

    int read_fd() const { return pipe_.read_fd(); }

  private:
    Wakeup pipe_;
    struct sigaction old_int_ {};
    struct sigaction old_term_ {};
};

bool SaveImage(const std::string& path, const std::vector<std::uint8_t>& flash) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(flash.data()),
               static_cast<std::streamsize>(flash.size()));
    return static_cast<bool>(file.flush());
}

std::string Where(const JobReport& job) {
    return job.last_step ? FormatStepPoint(*job.last_step) : "the start";
}

}  // namespace

int RunDevsim(const DevsimOptions& options, std::ostream& out, std::ostream& err) {
    InterruptPipe interrupt;
    Device device(options.device);
    std::string error;
    if (!interrupt.read_fd() || !device.Open(&error)) {
        err << "velstro-devsim: cannot make a pseudo-terminal: " << error << "\n";
        return 1;
    }
    PortAlias alias;
    if (!options.alias.empty() && !alias.Create(options.alias, device.slave_path(), &error)) {
        err << "velstro-devsim: cannot make " << options.alias << ": " << error << "\n";
        return 1;
    }
    // The first line is the contract with scripts: they wait for it.
    out << device.slave_path() << std::endl;

    int job_number = 0;
    bool save_failed = false;
    device.SetJobCallback([&](const JobReport& job) {
        ++job_number;
        if (job.completed() && !options.save_path.empty() &&
            !SaveImage(options.save_path, job.flash)) {
            err << "velstro-devsim: cannot write " << options.save_path << "\n";
            save_failed = true;
        }
        if (options.summary) {
            out << "job " << job_number << ": " << JobEndName(job.end) << " at " << Where(job)
                << ", frames " << job.frames_received << ", sum errors " << job.sum_errors
                << ", bad frames " << job.bad_frames << ", bytes " << job.bytes_received
                << std::endl;
        }
    });
    device.Run(interrupt.read_fd());

    const std::vector<JobReport> jobs = device.jobs();
    if (device.status().hung_up) {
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
    return save_failed ? 1 : 0;
}

}  // namespace velstro::sim
