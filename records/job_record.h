#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velstro::records {

// The layout of the job table; a store refuses a database whose layout is
// newer than this program's, and brings an older one up to it.
inline constexpr int kSchemaVersion = 1;

// One job as a station keeps it: one row, written once when the job ends.
// Text that was not known stays empty (NULL in the database); a phase the
// job never reached has no duration.
struct JobRecord {
    std::int64_t id = 0;  // given by the store; 0 before the row is written
    // UTC, ISO 8601 with milliseconds: "2026-12-18T02:16:42.123Z".
    std::string startedUtc;
    std::string endedUtc;
    std::string host;        // the station's host name
    std::string port;        // as given: "/dev/ttyUSB0", "COM3"
    std::string stableName;  // "/dev/serial/by-id/usb-FTDI_...-if00-port0", or empty
    std::string usbSerial;   // the adapter's USB serial number, or empty
    std::string imageName;   // as given
    std::int64_t imageSize = -1;  // bytes of the image file; -1 when it was never read
    std::string imageFormat;      // "bin", "srec", "ihex"
    std::string imageSha256;      // of the 262,144 bytes sent, 64 lower-case hex digits
    std::string loaderName;
    std::string loaderSha256;
    std::string outcome;  // "done", "port-error", "usage", "failed", "timeout", "interrupted"
    int exitStatus = 3;
    std::string message;  // the last message the job showed: "UPLOAD  COMPLEATED !"
    std::string reason;   // why, when there is more to say
    // Seconds spent in each phase: the connection (the bit-rate match), the
    // loader's transfer, the erase, the image's upload.
    std::optional<double> connectSeconds;
    std::optional<double> loaderSeconds;
    std::optional<double> eraseSeconds;
    std::optional<double> uploadSeconds;
};

}  // namespace velstro::records
