#include "sim/devsim_program.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

#include "platform/end_signals.h"
#include "platform/port_alias.h"
#include "sim/device.h"
#include "sim/protocol_bytes.h"

namespace velstro::sim {

namespace {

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
    // The signals that end a run (Ctrl-C, kill, a closed terminal or ssh
    // session, Ctrl-\) arrive as a descriptor that the device's loop waits
    // on with its others: no handler runs, so none can land between a check
    // and a wait, and every one of them ends the run through the same path,
    // which removes the alias.
    platform::EndSignals interrupt;
    Device device(options.device);
    std::string error;
    if (interrupt.Descriptor() < 0) {
        err << "velstro-devsim: cannot take the signals that end it: " << std::strerror(errno)
            << "\n";
        return 1;
    }
    if (!device.Open(&error)) {
        err << "velstro-devsim: cannot make a pseudo-terminal: " << error << "\n";
        return 1;
    }
    platform::PortAlias alias;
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
    device.Run(interrupt.Descriptor());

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
