#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/scripted_port.h"

namespace velstro::test {

// Plays a well-behaved device on a scripted line: answers the bit-rate 0x00,
// 0x55 with 0xAA, echoes the loader's length and bytes, confirms the loader
// with 0xAA followed by the erase report and 'R', answers each ordinary frame
// with 'N' and the last one with a five-byte reply. Records what arrived.
class ScriptedDevice {
  public:
    explicit ScriptedDevice(ScriptedLine& line);

    std::vector<std::uint8_t> loader;
    std::vector<std::vector<std::uint8_t>> frames;
    std::string eraseReport = "0123456789:;";
    // What follows frame k (1-based); by default 'N', or the reply after the
    // frame whose last-block flag is set.
    std::function<void(int frame, bool last, ScriptedLine&)> afterFrame;

  private:
    enum class Step { kSync, kWait55, kLengthHigh, kLengthLow, kLoader, kFrames };
    void OnWrite(ScriptedLine& line, const std::uint8_t* data, std::size_t count);

    Step step_ = Step::kSync;
    std::size_t loaderLength_ = 0;
};

}  // namespace velstro::test
