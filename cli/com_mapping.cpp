#include "cli/com_mapping.h"

#include <filesystem>
#include <system_error>

namespace velstro::cli {

ComMapping MapCom(int n) {
    ComMapping m;
    m.name = "COM" + std::to_string(n);
    m.alias = platform::FindComAlias(m.name);
    // A stale alias is never followed, so never shown as if it led somewhere.
    if (m.alias.state == platform::ComAlias::State::kStale) return m;
    m.path = platform::ResolvePortName(m.name);
    std::error_code ec;
    m.present = std::filesystem::exists(std::filesystem::path(m.path), ec);
    return m;
}

std::string ComLine(const ComMapping& m) {
    const std::string& target = m.alias.target;
    if (m.alias.state == platform::ComAlias::State::kStale) {
        return m.name + "  -> nothing: stale alias " + m.alias.path +
               (target.empty() ? "" : " (was " + target + ")") + ", its program has ended";
    }
    std::string line = m.name + "  -> " + m.path;
    if (m.alias.state == platform::ComAlias::State::kLive && !target.empty())
        line += " (alias of " + target + ")";
    if (!m.present) line += " (not present)";
    return line;
}

const char* StateName(platform::ComAlias::State state) {
    switch (state) {
        case platform::ComAlias::State::kLive:
            return "alias";
        case platform::ComAlias::State::kStale:
            return "stale";
        case platform::ComAlias::State::kNone:
            break;
    }
    return "built-in";
}

}  // namespace velstro::cli
