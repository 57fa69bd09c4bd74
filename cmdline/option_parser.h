#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velstro::cmdline {

// One option a program takes. A value option says what its value is ("a file
// name"): the message for a missing value is built from it.
struct OptionSpec {
    char shortName = 0;          // 0: no short form
    std::string_view longName;   // without the dashes; empty: no long form
    std::string_view valueNoun;  // empty: a flag, which takes no value
};

struct GivenOption {
    std::size_t spec = 0;  // index into the specs
    std::string value;     // empty for a flag
};

struct ParsedArguments {
    std::vector<GivenOption> options;   // in the order given
    std::vector<std::string> operands;  // the arguments that are no options
    std::string error;                  // empty when every argument was understood
};

// Reads the arguments after the program's name as getopt_long does:
// `--name`, `--name=value` and `--name value`; `-x`, bundled flags (`-qv`) and
// a short option's value attached (`-p/dev/ttyUSB0`) or in the next argument;
// `--` ends the options, and `-` alone is an operand. Operands may come
// anywhere. A value in an argument of its own must not look like an option:
// `--log -v` would otherwise create a file named "-v". A value of that form
// is given attached (`--log=-v`). The first argument not understood ends the
// reading with `error`, in the form "--image needs a file name", naming the
// option as it was typed.
ParsedArguments ParseArguments(std::span<const OptionSpec> specs,
                               std::span<const std::string_view> args);

}  // namespace velstro::cmdline
