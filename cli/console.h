#pragma once

namespace velstro::cli {

// True when standard error is a terminal that can redraw one line in place.
bool StderrIsTerminal();

// The width of the terminal on standard error, or 0 when it cannot be told.
int TerminalColumns();

// The height of the terminal on standard error, or 0 when it cannot be told.
int TerminalRows();

}  // namespace velstro::cli
