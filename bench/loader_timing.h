#pragma once

#include <string>

#include "sim/device_config.h"

namespace velstro::bench {

// The engine's own SyncBitRate and SendLoader against a simulated device of
// this configuration; only SendLoader is timed (length, bytes and the final
// 0xAA). Messages go to standard error; ends the program when the transfer
// fails.
double TimeSendLoaderSeconds(const std::string& loaderPath, const sim::DeviceConfig& config);

}  // namespace velstro::bench
