#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A count as a person reads it best: digits in groups of three, "262,144".
inline std::string GroupedNumber(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
