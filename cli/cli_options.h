#pragma once

#include <string>

namespace velstro::cli {

struct CliOptions {
    std::string port;
    std::string image;
    std::string loader;  // first loader name; empty means "h8s_user.bin"
    bool help = false;
    bool version = false;
};

struct ParseResult {
    CliOptions options;
    std::string error;  // empty when the command line is good
};

ParseResult ParseCommandLine(int argc, const char* const* argv);

std::string UsageText(const std::string& program);

}  // namespace velstro::cli
