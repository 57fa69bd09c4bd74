#pragma once

#include "cli/cli_options.h"

namespace velstro::cli {

// Flashes the image into every port of options.ports at once: one job per
// port, each in a process of its own (this program again, with --json), since
// the engine runs one job per process. Returns the exit status for all of
// them: 0 only when every job completed. A signal that ends this program is
// passed on to every job, so that each releases its port.
int RunOnManyPorts(const CliOptions& options, const std::string& program);

// The trace files of the jobs on ports when --log names FILE, one per port
// and never two alike (nor alike but for case, for Windows' sake): FILE with
// the port's own name after a dot ("trace.txt.ttyUSB0"), and the job's
// number after that where two ports end in the same name
// ("trace.txt.ttyUSB0.2").
std::vector<std::string> PortLogPaths(const std::string& file,
                                      const std::vector<std::string>& ports);

// Why the ports cannot be flashed together, or empty: one port given under
// two names (a link, another spelling, COM9 and com9) would be opened by two
// jobs at once.
std::string SamePortTwice(const std::vector<std::string>& ports);

}  // namespace velstro::cli
