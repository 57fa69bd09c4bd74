/*
 * Checks a DeviceConfig's values before Device::Open builds anything. It returns the first broken
 * rule as text, and an empty string when the configuration can run.
 */
#include "sim/device_config.h"

#include "sim/protocol_bytes.h"

namespace velstro::sim {

// The checks run in order, so only the first failure is reported. For example, zerosNeeded 0 with
// eraseMs -1 reports only the zeros.
std::string ValidateConfig(const DeviceConfig& config) {
    if (config.zerosNeeded < 1) return "zeros needed must be at least 1";
    if (config.eraseMs < 0) return "erase time must not be negative";
    if (config.reportRepeats < 1) return "report repeats must be at least 1";
    if (config.checksumAt < 0 || config.checksumAt >= protocol::kBlockCount) {
        return "checksum frame must be 0 (none) or 1.." + std::to_string(protocol::kBlockCount - 1);
    }
    if (config.replyLength < 0 || config.replyLength > protocol::kMaxReplyLength) {
        return "reply length must be 0.." + std::to_string(protocol::kMaxReplyLength);
    }
    if (config.echoDelayMs < 0) return "echo delay must not be negative";
    return {};
}

}  // namespace velstro::sim
