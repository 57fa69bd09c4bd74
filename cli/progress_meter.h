#pragma once

#include <cstdint>

namespace velstro::cli {

// How far a phase has come, in the units a person counts it in.
struct PhaseProgress {
    int phase = 0;
    int percent = 0;
    // Zero totals for phases that do not count (connecting, finished).
    std::int64_t done = 0;
    std::int64_t total = 0;
    const char* unit = "bytes";  // "bytes", or "characters" of the erase report
    double perSecond = 0;        // 0 until there is something to measure
    double secondsLeft = -1;     // -1 while unknown
};

// The image as it goes on the line: 512 frames of 527 bytes.
std::int64_t ImageWireBytes();

// True for the phases that show a percentage: erase, loader, image.
bool CountingPhase(int phase);

// The loader goes as its length (2 bytes) and its bytes; the image as 512
// frames of 527 bytes; the erase as the report's 12 characters '0'..';'.
// Rates are taken from the moment the meter first sees a phase.
class ProgressMeter {
  public:
    explicit ProgressMeter(std::int64_t loaderLength) : loaderLength_(loaderLength) {}

    // phase and progress as GetStatus gives them; written: bytes the port took
    // in this phase; now: seconds since the job began.
    PhaseProgress Measure(int phase, int progress, std::int64_t written, double now);

  private:
    std::int64_t loaderLength_;
    int phase_ = -1;
    double phaseSeen_ = 0;
    std::int64_t doneWhenSeen_ = 0;
    double perSecond_ = 0;
};

}  // namespace velstro::cli
