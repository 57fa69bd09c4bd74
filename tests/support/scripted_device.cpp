/*
 * Plays the device model on a ScriptedLine by taking over its onWrite hook. Each written byte goes
 * to the model at the fake clock's time in milliseconds, and the model's output is drained at
 * once: bytes go onto the line's read queue, step markers go back into the model. Jobs the model
 * reports ended are kept, so job() can show the latest one.
 */
#include "tests/support/scripted_device.h"

#include <chrono>

namespace velstro::test {

ScriptedDevice::ScriptedDevice(ScriptedLine& line, const sim::DeviceConfig& config)
    : model_(config) {
    line.onWrite = [this](ScriptedLine& l, const std::uint8_t* data, std::size_t count) {
        OnWrite(l, data, count);
    };
}

const sim::JobReport& ScriptedDevice::job() const {
    // While a job is begun it wins; otherwise the last ended one is shown.
    return ended_.empty() || model_.jobBegun() ? model_.job() : ended_.back();
}

void ScriptedDevice::OnWrite(ScriptedLine& line, const std::uint8_t* data, std::size_t count) {
    // Without a clock, every byte arrives at time zero.
    const auto now = sim::DeviceModel::Clock::time_point{} +
                     std::chrono::milliseconds(line.clock != nullptr ? line.clock->Ms() : 0);
    for (std::size_t i = 0; i < count; ++i) {
        model_.OnByte(data[i], now);
        // Sent at once: the scripted line has no line time to wait for.
        while (!model_.outbox().empty()) {
            const sim::Output out = model_.outbox().front();
            model_.outbox().pop_front();
            if (out.kind == sim::Output::Kind::kByte) {
                line.Push({out.byte});
            } else if (out.kind == sim::Output::Kind::kStep) {
                model_.OnStepReached(out.step);
            }
        }
    }
    // Ended jobs are collected once per write, after all its bytes.
    for (sim::JobReport& ended : model_.TakeEndedJobs()) ended_.push_back(std::move(ended));
}

}  // namespace velstro::test
