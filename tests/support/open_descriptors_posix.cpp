/*
 * Counts the /proc/self/fd entries, including '.', '..' and the listing's own descriptor; 0 when
 * unreadable.
 */
#include <dirent.h>

#include "tests/support/open_descriptors.h"

namespace velstro::test {

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr) ++count;
        ::closedir(dir);
    }
    return count;
}

}  // namespace velstro::test
