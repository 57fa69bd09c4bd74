#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/device_config.h"

namespace velstro::sim {

// What velstro-devsim was asked to do.
struct DevsimOptions {
    DeviceConfig device;   // `once` unless --serve
    std::string savePath;  // --save: where each completed job's image goes
    std::string alias;     // --as: COM name to give the pseudo-terminal
    bool summary = false;  // --summary: one line per job on standard output
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program name. Nothing, with the reason in
// `error`, when they are not understood.
std::optional<DevsimOptions> ParseDevsimArgs(std::span<const std::string_view> args,
                                             std::string* error);

std::string DevsimUsage();

}  // namespace velstro::sim
