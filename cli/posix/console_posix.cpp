/*
 * Describes standard error's terminal: escapes only when it is a terminal, and a width or height
 * of 0 when the size query fails.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/console.h"

namespace velstro::cli {

Redraw StderrRedraw() {
    return ::isatty(STDERR_FILENO) == 1 ? Redraw::kEscapes : Redraw::kNone;
}

int TerminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

int TerminalRows() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_row;
}

}  // namespace velstro::cli
