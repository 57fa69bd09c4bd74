#pragma once

#include <vector>

#include "sim/device_model.h"
#include "tests/support/scripted_port.h"

namespace velstro::test {

// The simulator's device model played on a scripted line: what the engine
// writes goes to the model, what the model sends is queued for the engine's
// reads at once. The line's fake clock, when it has one, is the model's.
class ScriptedDevice {
  public:
    explicit ScriptedDevice(ScriptedLine& line, const sim::DeviceConfig& config = {});

    // The latest job as the device saw it: the last one that ended, or the
    // one under way when none has.
    const sim::JobReport& job() const;

  private:
    void OnWrite(ScriptedLine& line, const std::uint8_t* data, std::size_t count);

    sim::DeviceModel model_;
    std::vector<sim::JobReport> ended_;
};

}  // namespace velstro::test
