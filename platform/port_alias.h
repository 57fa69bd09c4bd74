#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace velstro::platform {

// A COM name for a device of this program's own (velstro-devsim's
// pseudo-terminal), the way Wine maps COM names to devices: while the object
// lives, "COMn" resolves to `target` for this user's programs
// (ResolvePortName). Should the process end without removing it, the name
// goes stale and is never followed. POSIX only: Windows names its ports
// itself.
class PortAlias {
  public:
    PortAlias() = default;
    PortAlias(const PortAlias&) = delete;
    PortAlias& operator=(const PortAlias&) = delete;
    PortAlias(PortAlias&& other) noexcept;
    PortAlias& operator=(PortAlias&& other) noexcept;
    ~PortAlias();

    // Points `comName` at `target`. A name whose owner still runs is
    // refused; a stale one (its owner has ended) is taken over. False, with
    // the reason in `error`, when the alias was not made.
    bool Create(const std::string& comName, const std::string& target, std::string* error);

    const std::string& path() const { return path_; }
    void Remove();

  private:
    std::string path_;
    std::string target_;
    UniqueFd owner_;  // holds the owner file's lock
};

}  // namespace velstro::platform
