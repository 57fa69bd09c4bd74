#pragma once

namespace velstro::test {

// How many file descriptors this process has open: the tests compare the
// count before and after a job to find a file or port left open.
int OpenDescriptors();

}  // namespace velstro::test
