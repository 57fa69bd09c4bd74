#include <unistd.h>

#include "cli/console.h"

namespace velstro::cli {

bool StderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace velstro::cli
