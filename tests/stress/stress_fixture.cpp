/*
 * Helpers shared by the stress suites: job counts and seeds read from the environment, a polling
 * wait on the open-descriptor count, and the flash contents a device must hold after a given
 * image.
 */
#include "tests/stress/stress_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace velstro::test {

int JobCount(int shortCount, int soakCount) {
    const char* soak = std::getenv("VELSTRO_SOAK");
    // Any non-empty value that does not start with '0' selects the soak count; unset, "" or "0"
    // keep the short count, and so does "01".
    return soak != nullptr && *soak != '\0' && *soak != '0' ? soakCount : shortCount;
}

std::uint32_t SuiteSeed() {
    if (const char* s = std::getenv("VELSTRO_SEED"))
        return static_cast<std::uint32_t>(std::strtoul(s, nullptr, 0));
    return std::random_device{}();
}

int DescriptorsSettledAt(int expected, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int now = OpenDescriptors();
    while (now != expected && std::chrono::steady_clock::now() < deadline) {
        // Nothing tells when a descriptor closes: look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        now = OpenDescriptors();
    }
    return now;
}

std::vector<std::uint8_t> FlashFor(const std::vector<std::uint8_t>& image) {
    std::vector<std::uint8_t> flash(
        image.begin(),
        image.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(image.size(), 262144)));
    // A 1000-byte image gives its 1000 bytes followed by 261,144 bytes of 0xFF; a longer image is
    // cut to 262,144 bytes.
    flash.resize(262144, 0xFF);
    return flash;
}

}  // namespace velstro::test
