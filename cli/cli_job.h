#pragma once

#include "cli/cli_options.h"

namespace velstro::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitPortError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailed = 3;
inline constexpr int kExitInterrupted = 130;

// Runs one upload job with the engine and returns the exit status. Ctrl-C
// (SIGINT) and SIGTERM cancel the job through Abort and release the port.
int RunUploadJob(const CliOptions& options);

}  // namespace velstro::cli
