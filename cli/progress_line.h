#pragma once

#include <string>

#include "cli/progress_meter.h"

namespace velstro::cli {

// The refreshed terminal line of a counting phase: the phase text, a bar, the
// percentage, done of total, the rate and the time left, e.g.
// "Uploading  : [#########---------------]  37%  99,624/269,824 bytes  3.8 kB/s  0:45 left".
// Rate and time left are left out while unknown. With columns, the line fits
// in one fewer (a terminal wraps a line that reaches its last column): what
// does not fit goes, the counts first, then the time left; then the bar gets
// narrower, then the rate goes, then the bar. Phase, bar, percentage and rate
// fit in 80 columns.
std::string ProgressLine(const std::string& phaseText, const PhaseProgress& progress,
                         int columns = 0);

}  // namespace velstro::cli
