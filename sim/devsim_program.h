#pragma once

#include <iosfwd>

#include "sim/devsim_options.h"

namespace velstro::sim {

// velstro-devsim after its arguments are read: makes the terminal (and its
// alias), prints its path, serves jobs until done or interrupted by SIGINT,
// SIGTERM, SIGHUP or SIGQUIT, and returns the exit status (0 all jobs
// completed, 1 otherwise).
int RunDevsim(const DevsimOptions& options, std::ostream& out, std::ostream& err);

}  // namespace velstro::sim
