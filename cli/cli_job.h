#pragma once

#include "cli/cli_options.h"
#include "cli/job_event.h"
#include "cli/job_recorder.h"

namespace velstro::cli {

// Runs one upload job with the engine and returns the exit status. Ctrl-C
// (SIGINT) and SIGTERM cancel the job through Abort and release the port.
// With --record, the store is opened by openStore before the port, and the
// job's row written when it ends.
int RunUploadJob(const CliOptions& options, const StoreOpener& openStore = RealStoreOpener());

}  // namespace velstro::cli
