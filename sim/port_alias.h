#pragma once

#include <string>

namespace velstro::sim {

// A COM name for the simulator's pseudo-terminal: a symbolic link in the
// user's port alias folder, the way the host resolves "COMn". Removed again
// when the alias is destroyed, unless someone else has taken the name since.
class PortAlias {
  public:
    PortAlias() = default;
    PortAlias(const PortAlias&) = delete;
    PortAlias& operator=(const PortAlias&) = delete;
    PortAlias(PortAlias&& other) noexcept;
    PortAlias& operator=(PortAlias&& other) noexcept;
    ~PortAlias();

    // Points `com_name` at `target`. An existing link is replaced only when it
    // dangles or already points at `target`; anything else is refused. False,
    // with the reason in `error`, when the alias was not made.
    bool Create(const std::string& com_name, const std::string& target, std::string* error);

    const std::string& path() const { return path_; }
    void Remove();

  private:
    std::string path_;
    std::string target_;
};

}  // namespace velstro::sim
