#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace velstro::cli {

// Why the trace may not go to logPath, or empty when it may: a trace written
// over the loader, the image or the port would destroy what the job is
// about to send, or send the trace into the device. Compared by the file
// each name leads to, whatever its spelling (links, "./", "//"); anything
// that exists and is no plain file (a terminal, a FIFO, a folder) is refused
// too. Opens and creates nothing.
std::string LogFileRefusal(const std::string& logPath, const CliOptions& options);

// The same for every trace file the job asks for: --log as given for one
// port, and each port's own file (PortLogPath) for several.
std::string LogFilesRefusal(const CliOptions& options);

// Why the records may not go to the --record file, or empty when they may:
// the file is the loader, the image, the port or the trace. A database's
// address is no file and is not asked.
std::string RecordFileRefusal(const CliOptions& options);

}  // namespace velstro::cli
