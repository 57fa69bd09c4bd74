#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/job_observer.h"
#include "platform/mutex.h"

namespace velstro::cli {

// A trace of the job that a person can read when a board fails in the field:
// every byte each way with its time to the microsecond (hex, and the
// character where it is printable), each phase, each message, the port's
// settings as the driver reported them, and the end with its status:
//
//      0.000412  port /dev/ttyUSB0: 38400 bit/s out, 38400 in, 8 data bits, ...
//      0.000530  phase 2 "Connecting..."
//      0.000561  >  00                                                |.|
//      0.010602  <  00                                                |.|
//
// The engine's worker only formats into memory; the main thread writes it out
// (Flush), so a slow destination never holds the job.
class LineTrace final : public engine::JobObserver {
  public:
    using Clock = std::chrono::steady_clock;

    explicit LineTrace(Clock::time_point start) : start_(start) {}

    void OnPortOpened(const std::string& path, const std::string& settings) override;
    void OnJobFiles(std::size_t loaderBytes, std::size_t imageBytes) override;
    void OnNotice(const std::string& text) override;
    void OnPhase(int phase) override;
    void OnWritten(const std::uint8_t* data, std::size_t count) override;
    void OnRead(std::uint8_t byte) override;
    void OnMessage(const std::string& text, engine::MessageKind kind) override;

    // Any thread: a line of the program's own (the start, the end).
    void Note(const std::string& text);
    // Main thread: what has gathered since the last call.
    std::string Take();

  private:
    void Add(const std::string& line);
    std::string Stamp() const;

    const Clock::time_point start_;
    platform::Mutex mutex_;
    std::string pending_ GUARDED_BY(mutex_);
};

// One line of a byte dump: up to 16 bytes as hex, then as characters.
std::string DumpLine(const std::uint8_t* data, std::size_t count);

}  // namespace velstro::cli
