/*
 * Turns the engine's polled phase and progress into counts a person reads: the loader and image by
 * the bytes the port took, the erase by report characters. A meter keeps the phase it last saw,
 * the time and count at that moment, and the last rate. It must therefore be fed each poll of one
 * job, in order.
 */
#include "cli/progress_meter.h"

#include <algorithm>

#include "engine/job_link.h"
#include "engine/phases.h"

namespace velstro::cli {

namespace {

constexpr std::int64_t kLengthBytes = 2;
// 12 characters, '0' through ';' inclusive.
constexpr std::int64_t kReportCharacters = ';' - '0' + 1;

}  // namespace

std::int64_t ImageWireBytes() {
    return static_cast<std::int64_t>(kImageSize / kBlockSize) * (kBlockSize + kFrameOverhead);
}

bool CountingPhase(int phase) {
    return phase == kPhaseErasing || phase == kPhaseSendingLoader ||
           phase == kPhaseSendingApplication;
}

PhaseProgress ProgressMeter::Measure(int phase, int progress, std::int64_t written, double now) {
    PhaseProgress p;
    p.phase = phase;
    if (phase == kPhaseSendingLoader && loaderLength_ > 0) {
        // The 2 length bytes count as sent: a 1,000-byte loader with 500 bytes written gives 502
        // of 1,002, which is 50%.
        p.total = loaderLength_ + kLengthBytes;
        p.done = kLengthBytes + written;
    } else if (phase == kPhaseSendingApplication) {
        p.total = ImageWireBytes();
        p.done = written;
    } else if (phase == kPhaseErasing) {
        p.total = kReportCharacters;
        p.done = progress / kEraseStep;
        p.unit = "characters";
    }
    p.done = std::clamp<std::int64_t>(p.done, 0, p.total);
    if (p.total > 0) {
        p.percent = static_cast<int>(p.done * 100 / p.total);
    } else if (CountingPhase(phase)) {
        // Without a total, progress 3,700 shows 37%.
        p.percent = std::clamp(progress / 100, 0, 100);
    }

    if (phase != phase_) {
        phase_ = phase;
        phaseSeen_ = now;
        doneWhenSeen_ = p.done;
        perSecond_ = 0;
    }
    double elapsed = now - phaseSeen_;
    // Once all is done the phase may still wait (the erase's last second): the
    // rate stays as it was at the end.
    if (p.total > 0 && p.done < p.total && elapsed > 0 && p.done > doneWhenSeen_) {
        perSecond_ = static_cast<double>(p.done - doneWhenSeen_) / elapsed;
    }
    p.perSecond = perSecond_;
    // A finished phase shows 0 seconds left; otherwise secondsLeft stays -1 until a rate exists.
    if (p.total > 0 && p.done == p.total) {
        p.secondsLeft = 0;
    } else if (perSecond_ > 0) {
        p.secondsLeft = static_cast<double>(p.total - p.done) / perSecond_;
    }
    return p;
}

}  // namespace velstro::cli
