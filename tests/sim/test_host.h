#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace velstro::sim::testing {

using namespace std::chrono_literals;

// What one read of the host's port brought.
struct HostRead {
    enum class Kind { kByte, kTimeout, kHangUp };
    Kind kind = Kind::kTimeout;
    std::uint8_t byte = 0;
};

// A frame as the host builds it: marks, flag, block bytes, length, data, byte
// sum, end mark.
std::vector<std::uint8_t> BuildFrame(std::span<const std::uint8_t> data, int number, bool last);

// Bytes in hex, for failure messages.
std::string Hex(std::span<const std::uint8_t> bytes);

// How far a whole conversation got.
struct HostResult {
    std::string stoppedAt;                        // empty when the job went through
    HostRead::Kind last = HostRead::Kind::kByte;  // the read that stopped it
    std::vector<std::uint8_t> report;             // the bytes before 'R'
    std::vector<std::uint8_t> reply;              // the bytes after the last frame
};

// The simplest host that can talk to the device: the slave end in raw mode,
// writes, and reads with a deadline. Every wait is bounded, so a device that
// goes quiet fails a test instead of hanging it.
class TestHost {
  public:
    explicit TestHost(const std::string& slavePath);

    bool ok() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    int probesSent() const { return probes_; }
    // How long each wait for the device lasts.
    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // The whole job as a host runs it, stopping at the first answer that
    // does not come.
    HostResult Play(std::span<const std::uint8_t> loader, std::span<const std::uint8_t> image);

    void Write(std::span<const std::uint8_t> bytes);
    void Write(std::uint8_t byte) { Write(std::span(&byte, 1)); }
    HostRead Read() { return Read(timeout_); }
    HostRead Read(std::chrono::milliseconds timeout);
    // Reads until `byte` comes; the bytes before it go to `skipped`. False on
    // time-out or hang-up, and `last` then says which.
    bool WaitFor(std::uint8_t byte, std::vector<std::uint8_t>* skipped = nullptr);
    HostRead::Kind last() const { return last_; }
    // Everything that arrives until the line has been quiet for `quiet`.
    std::vector<std::uint8_t> ReadUntilQuiet(std::chrono::milliseconds quiet = 100ms);

    // Boot program: probes until the answer, 0x55, the length and the loader
    // with their echoes, the final 0xAA. False as soon as a step fails, with
    // the step in `where`.
    bool Boot(std::span<const std::uint8_t> loader, std::string* where = nullptr);
    // Erase report and 'R'. The report bytes go to `report`.
    bool AwaitReady(std::vector<std::uint8_t>* report = nullptr);
    // Sends frame `number` of `image` and reads its answer: 'N', or 'S' with
    // four characters; for the last frame, the reply until quiet.
    bool SendFrame(std::span<const std::uint8_t> image, int number,
                   std::vector<std::uint8_t>* answer = nullptr);

  private:
    platform::UniqueFd fd_;
    std::chrono::milliseconds timeout_ = 2s;
    HostRead::Kind last_ = HostRead::Kind::kByte;
    int probes_ = 0;
};

}  // namespace velstro::sim::testing
