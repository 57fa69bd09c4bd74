/*
 * Checks, before anything is opened, that the trace and record files named on the command line do
 * not lead to the loader, the image, a port or each other. Each check identifies the named file
 * and compares it with every input by file identity. It returns the first refusal as a message, or
 * empty text when none applies.
 */
#include "cli/log_file_check.h"

#include "cli/many_ports.h"
#include "platform/file_identity.h"
#include "platform/port_names.h"

namespace velstro::cli {

std::string LogFileRefusal(const std::string& logPath, const CliOptions& options) {
    const platform::FileIdentity log = platform::IdentifyFile(logPath);
    // A trace file that does not exist yet collides with nothing and is accepted.
    if (!log.exists) return {};
    const std::string named = "--log " + logPath;
    // With no --loader the job sends kDefaultLoader, so that is the file compared.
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
    // This test comes after the port check, so a device node that is one of the ports gets the
    // port's message rather than this one.
    if (!log.regular) {
        return named + " is not a regular file; give a new file's name or a plain file's";
    }
    return {};
}

std::string LogFilesRefusal(const CliOptions& options) {
    if (options.logPath.empty()) return {};
    if (options.ports.size() <= 1) return LogFileRefusal(options.logPath, options);
    // Several ports each get a file derived from --log; the first refused path stops the check.
    for (const std::string& path : PortLogPaths(options.logPath, options.ports)) {
        std::string refusal = LogFileRefusal(path, options);
        if (!refusal.empty()) return refusal;
    }
    return {};
}

std::string RecordFileRefusal(const CliOptions& options) {
    const std::string& target = options.recordTarget;
    // A target starting with either PostgreSQL scheme is a database address and is not looked up.
    if (target.empty() || target.rfind("postgresql://", 0) == 0 ||
        target.rfind("postgres://", 0) == 0) {
        return {};
    }
    const platform::FileIdentity db = platform::IdentifyFile(target);
    if (!db.exists) return {};
    const std::string named = "--record " + target;
    const std::string loader = options.loader.empty() ? kDefaultLoader : options.loader;
    if (db.SameFileAs(platform::IdentifyFile(loader))) {
        return named + " is the loader (" + loader + "); the records would overwrite it";
    }
    if (db.SameFileAs(platform::IdentifyFile(options.image))) {
        return named + " is the image (" + options.image + "); the records would overwrite it";
    }
    if (!options.logPath.empty() && db.SameFileAs(platform::IdentifyFile(options.logPath))) {
        return named + " is the trace (--log " + options.logPath + "); give each a file of its own";
    }
    for (const std::string& port : options.ports) {
        if (db.SameFileAs(platform::IdentifyFile(platform::ResolvePortName(port)))) {
            return named + " is the port (" + port + "); the records would go into the device";
        }
    }
    return {};
}

}  // namespace velstro::cli
