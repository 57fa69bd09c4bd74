#pragma once

#include <string>

#include "cli/cli_options.h"

namespace velstro::cli {

// A production station (--watch): waits for serial adapters and starts one
// job process for each chosen adapter as it is plugged in, as many ports
// do; a port already in a job is not started again, an adapter there at
// the start only with --watch-present. An end signal cancels the running
// jobs, waits for them and ends with the totals. Returns 0 when no job
// failed, else the highest status among the jobs that failed.
int RunStation(const CliOptions& options, const std::string& program);

}  // namespace velstro::cli
