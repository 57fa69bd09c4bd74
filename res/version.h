#pragma once

#include <array>

// File and product version of the program.
namespace velstro::res {
inline constexpr std::array<int, 4> kFileVersion{1, 0, 0, 1};
inline constexpr std::array<int, 4> kProductVersion{1, 0, 0, 1};
}  // namespace velstro::res
