#pragma once

#include <string>

#include "cli/progress_meter.h"

namespace velstro::cli {

// The refreshed terminal line of a counting phase: the phase text, a bar, the
// percentage, done of total, the rate and the time left, e.g.
// "Uploading  : [#########---------------]  37%  99,624/269,824 bytes  3.8 kB/s  0:45 left".
// Rate and time left are left out while unknown.
std::string ProgressLine(const std::string& phaseText, const PhaseProgress& progress);

// 269824 -> "269,824".
std::string GroupedNumber(std::int64_t n);

}  // namespace velstro::cli
