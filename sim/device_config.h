#pragma once

#include <optional>
#include <string>

#include "sim/step.h"

namespace velstro::sim {

// How the simulated device behaves. The defaults make a quick, well-behaved
// device; each option bends one thing the host has to cope with.
struct DeviceConfig {
    // Model the 38400 bit/s 8N1 line: 3840 bytes/s each way. A received byte is
    // acted on only once its line time has passed; sent bytes leave no faster.
    bool paced = false;
    // Bit-rate probes (0x00) the boot program needs before it answers.
    int zerosNeeded = 1;
    // Time the erase report is spread over, from the loader's end to ';'.
    int eraseMs = 50;
    // How often each report character '0'..';' is sent.
    int reportRepeats = 1;
    // Mix bytes outside '0'..';' (CR, LF, 'A') into the report.
    bool reportNoise = false;
    // Send bytes other than 'R' (report characters, 'N', 'S', CR LF) before 'R'.
    bool noiseBeforeReady = false;
    // Frame 1..511 that is answered with 'S' and four checksum characters
    // instead of 'N'; 0 for none.
    int checksumAt = 0;
    // Bytes of the reply to the last frame, 0..5.
    int replyLength = 5;
    // Delay before each echo of a loader length or loader byte, as a USB
    // adapter's latency timer adds.
    int echoDelayMs = 0;
    // Send a wrong byte before each right echo.
    bool wrongEchoes = false;
    // Send nothing more from this point of a job on.
    std::optional<StepPoint> silentAt = std::nullopt;
    // Close the line at this point: the host's next read fails with a hang-up.
    std::optional<StepPoint> hangUpAt = std::nullopt;
    // End after the first completed job, once the host has closed the port.
    // Otherwise keep serving jobs until stopped.
    bool once = false;
};

// Empty when the configuration can be run, else what is wrong with it.
std::string ValidateConfig(const DeviceConfig& config);

}  // namespace velstro::sim
