/*
 * Reports, through stat and so past links, whether a name exists, whether it is a regular file,
 * and its device and inode numbers.
 */
#include <sys/stat.h>

#include "platform/file_identity.h"

namespace velstro::platform {

FileIdentity IdentifyFile(const std::string& name) {
    FileIdentity identity;
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return identity;
    identity.exists = true;
    identity.regular = S_ISREG(st.st_mode);
    identity.volume = static_cast<std::uint64_t>(st.st_dev);
    identity.index = static_cast<std::uint64_t>(st.st_ino);
    return identity;
}

}  // namespace velstro::platform
