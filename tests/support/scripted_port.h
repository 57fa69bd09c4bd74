#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/serial_port.h"
#include "tests/support/fake_clock.h"

namespace velstro::test {

// One answer of the scripted line to one read.
struct ScriptedRead {
    enum class Kind { kFailure, kNoByte, kByte };
    Kind kind = Kind::kNoByte;
    std::uint8_t byte = 0;

    static ScriptedRead Byte(std::uint8_t b) { return {Kind::kByte, b}; }
    static ScriptedRead NoByte() { return {Kind::kNoByte, 0}; }
    static ScriptedRead Failure() { return {Kind::kFailure, 0}; }
};

// The far end of a scripted port: what the engine will read, what it wrote,
// and hooks that let a test play a device or act at a chosen moment. Reads
// answer from the queue; an empty queue answers "no byte" for at most
// idleReadsBeforeFailure reads in a row and then fails, so that a test whose
// device has gone quiet ends instead of hanging. Each empty read moves the
// clock by 10 ms, as the real read time-out does.
class ScriptedLine {
  public:
    std::deque<ScriptedRead> reads;
    std::vector<std::uint8_t> written;
    std::vector<std::size_t> writeSizes;
    FakeClock* clock = nullptr;
    int idleReadsBeforeFailure = 100000;
    bool failWrites = false;
    std::atomic<int> closeCalls{0};
    // Called after each successful write with the bytes written.
    std::function<void(ScriptedLine&, const std::uint8_t*, std::size_t)> onWrite;
    // Called before each read; may push reads or close the port.
    std::function<void(ScriptedLine&)> beforeRead;

    void Push(std::initializer_list<std::uint8_t> bytes) {
        for (auto b : bytes) reads.push_back(ScriptedRead::Byte(b));
    }
    void PushText(const char* text) {
        for (; *text != 0; ++text)
            reads.push_back(ScriptedRead::Byte(static_cast<std::uint8_t>(*text)));
    }
    void PushNoBytes(int n) {
        for (int i = 0; i < n; ++i) reads.push_back(ScriptedRead::NoByte());
    }

    int idleReads = 0;
};

// A SerialPort over a ScriptedLine; Close may come from any thread.
class ScriptedPort final : public platform::SerialPort {
  public:
    explicit ScriptedPort(std::shared_ptr<ScriptedLine> line) : line_(std::move(line)) {}

    platform::ReadOutcome ReadByte(std::uint8_t& byte) override;
    bool Write(const std::uint8_t* data, std::size_t count) override;
    void Close() override;
    bool closed() const { return closed_.load(); }

  private:
    std::shared_ptr<ScriptedLine> line_;
    std::atomic<bool> closed_{false};
};

}  // namespace velstro::test
