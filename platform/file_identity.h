#pragma once

#include <cstdint>
#include <string>

namespace velstro::platform {

// What a name leads to, looked at without opening it for reading or writing.
struct FileIdentity {
    bool exists = false;
    bool regular = false;  // a plain file: no folder, device, FIFO or socket
    // Equal for two names of one file (links, "./", "//"); meaningful only
    // when it exists.
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    bool SameFileAs(const FileIdentity& other) const {
        return exists && other.exists && volume == other.volume && index == other.index;
    }
};

// Follows links. A name that cannot be looked at (a folder on the way is
// missing or closed) reads as not existing; whoever opens it then says why.
FileIdentity IdentifyFile(const std::string& name);

}  // namespace velstro::platform
