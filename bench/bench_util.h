/*
 * Timing helpers shared by the benchmarks: steady-clock spans in seconds, the median of several
 * runs, and temporary input files.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace velstro::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // An even count takes the upper middle: {1,2,3,4} gives 3; no runs give 0.
    return v.empty() ? 0.0 : v[v.size() / 2];
}

std::string WriteTemp(const std::string& name, const std::vector<std::uint8_t>& bytes);

}  // namespace velstro::bench
