#include "cli/com_mapping.h"

namespace velstro::cli {

std::string ComLine(const platform::ComNameInfo& com) {
    using Source = platform::ComNameInfo::Source;
    if (com.source == Source::kStaleAlias) {
        return com.name + "  -> nothing: stale alias " + com.alias +
               (com.target.empty() ? "" : " (was " + com.target + ")") + ", its program has ended";
    }
    // What the name leads to, when that is more than the name itself.
    std::string leadsTo;
    if (com.source == Source::kAlias) {
        leadsTo = com.path + (com.target.empty() ? "" : " (alias of " + com.target + ")");
    } else if (!com.target.empty()) {
        // The device the system has behind its own name (Windows).
        leadsTo = com.target;
    } else if (com.path != com.name) {
        leadsTo = com.path;
    }
    std::string line = com.name + (leadsTo.empty() ? "" : "  -> " + leadsTo);
    if (!com.present) line += leadsTo.empty() ? "  (not present)" : " (not present)";
    return line;
}

const char* SourceName(platform::ComNameInfo::Source source) {
    switch (source) {
        case platform::ComNameInfo::Source::kAlias:
            return "alias";
        case platform::ComNameInfo::Source::kStaleAlias:
            return "stale";
        case platform::ComNameInfo::Source::kBuiltIn:
            break;
    }
    return "built-in";
}

}  // namespace velstro::cli
