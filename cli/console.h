#pragma once

namespace velstro::cli {

// How standard error can redraw a line in place: not at all (a file, a
// pipe), with escape sequences (a terminal), or only by a carriage return and
// blanks over the line (a Windows console, which may accept the escape
// sequences' mode and still print them).
enum class Redraw { kNone, kEscapes, kCarriageReturn };
Redraw StderrRedraw();

// The width of the terminal on standard error, or 0 when it cannot be told.
int TerminalColumns();

// The height of the terminal on standard error, or 0 when it cannot be told.
int TerminalRows();

}  // namespace velstro::cli
