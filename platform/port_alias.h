#pragma once

#include <string>

#include "platform/posix/unique_fd.h"

namespace velstro::sim {

// A COM name for the simulator's pseudo-terminal: a symbolic link in the
// user's port alias folder, the way the host resolves "COMn", with the owner
// file beside it locked for as long as this object lives (see
// platform::ComAlias). Link and owner file are removed when the alias is
// destroyed; should the process end without that, the kernel drops the lock
// and the host treats the link as stale.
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
    platform::UniqueFd owner_;  // holds the owner file's lock
};

}  // namespace velstro::sim
