#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velstro::test {

// Bytes that look like a real loader or image (every value, no runs) and are
// the same in every run for the same seed, so that a failure repeats.
inline std::vector<std::uint8_t> PatternBytes(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

}  // namespace velstro::test
