#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/frame_check.h"
#include "sim/step.h"

namespace velstro::sim {

// How a job ended.
enum class JobEnd {
    kRunning,    // not ended yet
    kCompleted,  // the last frame has arrived and been answered
    kAbandoned,  // a new job began (0x00 from the host), or the host left, before this one ended
    kHungUp,     // the device hung up as configured
    kStopped,    // the simulator was stopped
};

struct FrameFault {
    int frame = 0;  // the device's count, 1-based
    FrameVerdict verdict = FrameVerdict::kGood;
};

// What the device saw of one job.
struct JobReport {
    JobEnd end = JobEnd::kRunning;
    std::optional<StepPoint> lastStep;  // the furthest point reached, if any
    std::vector<Step> steps;            // each step reached, in order
    std::vector<std::uint8_t> loader;   // the loader bytes received
    int loaderLength = 0;               // the length the host announced
    int framesReceived = 0;             // whole frames, good or bad
    int badFrames = 0;                  // frames with any fault, sum errors included
    int sumErrors = 0;                  // frames whose byte sum did not match
    std::vector<FrameFault> faults;
    std::uint64_t bytesReceived = 0;
    // The flash model: 262,144 bytes, erased (0xFF) where no good frame landed.
    std::vector<std::uint8_t> flash;

    bool completed() const { return end == JobEnd::kCompleted; }
};

std::string_view JobEndName(JobEnd end);

}  // namespace velstro::sim
