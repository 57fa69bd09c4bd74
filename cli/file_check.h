#pragma once

#include "cli/cli_options.h"

namespace velstro::cli {

// --check: reads the loader and the image as a job reads them, opens no
// port, and tells what a job would send: the image file's size and format,
// the flash addresses it gives, the CRC-32 and SHA-256 of the 262,144 bytes,
// the loader's size and SHA-256. Returns 0, or 3 after the job's own
// message for a file it would refuse.
int RunFileCheck(const CliOptions& options);

// Before a station waits for boards: the files its jobs will send, read as
// a job reads them. False, after the job's own messages, when every job
// would refuse them, so that no board is plugged in for nothing.
bool FilesReadyForJobs(const CliOptions& options);

}  // namespace velstro::cli
