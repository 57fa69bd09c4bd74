#pragma once

namespace velstro::platform {

// Call first in main, before anything opens a descriptor or starts a thread.
// Puts the null device on any standard descriptor (0-2) that was closed, so
// that no port or file opened later can take that number and receive our
// own text; and ignores SIGPIPE, so that a reader of our output that goes
// away costs only the output, never a job.
void PrepareProcess();

}  // namespace velstro::platform
