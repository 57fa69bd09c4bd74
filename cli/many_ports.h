#pragma once

#include "cli/cli_options.h"

namespace velstro::cli {

// Flashes the image into every port of options.ports at once: one job per
// port, each in a process of its own (this program again, with --json), since
// the engine runs one job per process. Returns the exit status for all of
// them: 0 only when every job completed. A signal that ends this program is
// passed on to every job, so that each releases its port.
int RunOnManyPorts(const CliOptions& options, const std::string& program);

// The trace file of the job on ports[index] when --log names FILE: FILE with
// the port's own name after a dot ("trace.txt.ttyUSB0"), or the job's number
// where two ports end in the same name.
std::string PortLogPath(const std::string& file, const std::vector<std::string>& ports,
                        std::size_t index);

}  // namespace velstro::cli
