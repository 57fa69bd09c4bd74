#pragma once

namespace velstro::cli {

// True when standard error is a terminal that can redraw one line in place.
bool StderrIsTerminal();

}  // namespace velstro::cli
