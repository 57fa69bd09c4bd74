#pragma once

#include "cli/cli_options.h"
#include "cli/job_event.h"

namespace velstro::cli {

// Runs one upload job with the engine and returns the exit status. Ctrl-C
// (SIGINT) and SIGTERM cancel the job through Abort and release the port.
int RunUploadJob(const CliOptions& options);

}  // namespace velstro::cli
