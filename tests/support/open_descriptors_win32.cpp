#include <io.h>
#include <stdlib.h>

#include "tests/support/open_descriptors.h"

namespace velstro::test {

namespace {
void IgnoreBadDescriptor(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {}
}  // namespace

int OpenDescriptors() {
    // The engine's files are run-time library descriptors; a closed one
    // has no system handle behind it. Asking about a closed one is no error
    // here.
    const _invalid_parameter_handler previous =
        ::_set_invalid_parameter_handler(&IgnoreBadDescriptor);
    int count = 0;
    for (int fd = 0; fd < 2048; ++fd) {
        if (::_get_osfhandle(fd) != -1) ++count;
    }
    ::_set_invalid_parameter_handler(previous);
    return count;
}

}  // namespace velstro::test
