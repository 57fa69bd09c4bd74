#include "sim/device_config.h"

#include "sim/protocol_bytes.h"

namespace velstro::sim {

std::string ValidateConfig(const DeviceConfig& config) {
    if (config.zeros_needed < 1) return "zeros needed must be at least 1";
    if (config.erase_ms < 0) return "erase time must not be negative";
    if (config.report_repeats < 1) return "report repeats must be at least 1";
    if (config.checksum_at < 0 || config.checksum_at >= protocol::kBlockCount) {
        return "checksum frame must be 0 (none) or 1.." + std::to_string(protocol::kBlockCount - 1);
    }
    if (config.reply_length < 0 || config.reply_length > protocol::kMaxReplyLength) {
        return "reply length must be 0.." + std::to_string(protocol::kMaxReplyLength);
    }
    if (config.echo_delay_ms < 0) return "echo delay must not be negative";
    return {};
}

}  // namespace velstro::sim
