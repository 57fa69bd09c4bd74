/*
 * Wraps the engine's port opener. Each open that succeeds yields a CountingPort that shares this
 * object's per-phase byte counters, and each open that fails records its failure, detail and path
 * under the mutex. The counters are zeroed at each successful open, so they describe only the
 * latest job's port. Other threads poll BytesWrittenIn and LastFailure.
 */
#include "cli/port_watch.h"

#include <utility>

#include "engine/upload_job.h"

namespace velstro::cli {

// Forwards every call; a write that went through is counted under the phase
// the engine had set before it (the worker sets it, then writes).
class PortWatch::CountingPort final : public platform::SerialPort {
  public:
    CountingPort(std::unique_ptr<platform::SerialPort> port,
                 std::shared_ptr<std::array<std::atomic<std::int64_t>, 10>> written)
        : port_(std::move(port)), written_(std::move(written)) {}

    platform::ReadOutcome ReadByte(std::uint8_t& byte) override { return port_->ReadByte(byte); }

    // Bytes are counted only after a write succeeds, under the phase read just after it; a phase
    // outside 0..9 is not counted.
    bool Write(const std::uint8_t* data, std::size_t count) override {
        bool ok = port_->Write(data, count);
        int phase = g_phase.load(std::memory_order_relaxed);
        if (ok && phase >= 0 && phase < static_cast<int>(written_->size())) {
            (*written_)[static_cast<std::size_t>(phase)].fetch_add(static_cast<std::int64_t>(count),
                                                                   std::memory_order_relaxed);
        }
        return ok;
    }

    void Close() override { port_->Close(); }

  private:
    std::unique_ptr<platform::SerialPort> port_;
    std::shared_ptr<std::array<std::atomic<std::int64_t>, 10>> written_;
};

PortWatch::Opener PortWatch::Wrap(Opener open) {
    return [this, open = std::move(open)](const std::string& name) {
        platform::OpenResult result = open(name);
        // The lock covers the last failure only; the counters are atomics shared with the live
        // port.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!result.port) {
            lastFailure_.failure = result.failure;
            lastFailure_.detail = result.detail;
            lastFailure_.path = result.path;
            return result;
        }
        lastFailure_ = {};
        // A new job starts its counts at zero in every phase.
        for (auto& count : *written_) count.store(0, std::memory_order_relaxed);
        result.port = std::make_unique<CountingPort>(std::move(result.port), written_);
        return result;
    };
}

platform::OpenResult PortWatch::LastFailure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The port is left out: only the failure's fields are copied.
    platform::OpenResult copy;
    copy.failure = lastFailure_.failure;
    copy.detail = lastFailure_.detail;
    copy.path = lastFailure_.path;
    return copy;
}

std::int64_t PortWatch::BytesWrittenIn(int phase) const {
    if (phase < 0 || phase >= static_cast<int>(written_->size())) return 0;
    return (*written_)[static_cast<std::size_t>(phase)].load(std::memory_order_relaxed);
}

}  // namespace velstro::cli
