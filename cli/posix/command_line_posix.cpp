#include "cli/command_line.h"

namespace velstro::cli {

// On POSIX the arguments are taken byte for byte, unconverted.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace velstro::cli
