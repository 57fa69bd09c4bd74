#pragma once

// The desktop program's own command-line options: --help and --version
// answer on standard output and end the program before any window opens.
// Every other argument is left to the windowing toolkit.

namespace velstro::ui {

// Prints the usage or the version when argv asks for one; returns true when
// the program should then end (with 0).
bool AnswerInfoOption(int argc, const char* const* argv);

}  // namespace velstro::ui
