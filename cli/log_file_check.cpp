#include "cli/log_file_check.h"

#include "cli/many_ports.h"
#include "platform/file_identity.h"
#include "platform/port_names.h"

namespace velstro::cli {

std::string LogFileRefusal(const std::string& logPath, const CliOptions& options) {
    const platform::FileIdentity log = platform::IdentifyFile(logPath);
    if (!log.exists) return {};
    const std::string named = "--log " + logPath;
    const std::string loader = options.loader.empty() ? kDefaultLoader : options.loader;
    if (log.SameFileAs(platform::IdentifyFile(loader))) {
        return named + " is the loader (" + loader + "); the trace would overwrite it";
    }
    if (log.SameFileAs(platform::IdentifyFile(options.image))) {
        return named + " is the image (" + options.image + "); the trace would overwrite it";
    }
    for (const std::string& port : options.ports) {
        // The name the job opens: COMn leads to an alias or a built-in port.
        if (log.SameFileAs(platform::IdentifyFile(platform::ResolvePortName(port)))) {
            return named + " is the port (" + port + "); the trace would go into the device";
        }
    }
    if (!log.regular) {
        return named + " is not a regular file; give a new file's name or a plain file's";
    }
    return {};
}

std::string LogFilesRefusal(const CliOptions& options) {
    if (options.logPath.empty()) return {};
    if (options.ports.size() <= 1) return LogFileRefusal(options.logPath, options);
    for (const std::string& path : PortLogPaths(options.logPath, options.ports)) {
        std::string refusal = LogFileRefusal(path, options);
        if (!refusal.empty()) return refusal;
    }
    return {};
}

}  // namespace velstro::cli
