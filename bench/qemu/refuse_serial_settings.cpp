// Preloaded into velstro-cli in the QEMU guest, this makes the port refuse
// TIOCSSERIAL, as a driver without the setting does: velstro-cli then leaves
// the low-latency flag as it is, off, and the benchmark times the same
// program with and without the flag on the same driver.
#include <dlfcn.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdarg>

extern "C" int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (request == TIOCSSERIAL) {
        errno = ENOTTY;
        return -1;
    }
    using Ioctl = int (*)(int, unsigned long, ...);
    static auto real = reinterpret_cast<Ioctl>(::dlsym(RTLD_NEXT, "ioctl"));
    return real(fd, request, argument);
}
