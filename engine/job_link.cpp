/*
 * Carries one job's contact with the system: the port, the clock, the sleep and the end of the
 * program all come from the JobServices handed in. Each byte read, write, phase and progress
 * change is passed to the observer as it happens. OpenPort hands an opened port to UsePort, which
 * stores it before raising portOpen_, so ClosePort on any thread closes it at most once. Phase and
 * progress are relaxed atomics that Status can read while the worker sets them.
 */
#include "engine/job_link.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "engine/messages.h"
#include "platform/open_failure_text.h"

namespace velstro::engine {

using platform::ReadOutcome;

namespace {

// time() turns over at the system clock's whole seconds: sleep to just past
// the next one. Wakes a little late rather than early, so the caller's next
// reading has moved on.
void SleepToNextSecond() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    // At 12.300 s past the epoch, intoSecond is 0.300 s, so the sleep lasts 1 - 0.300 + 0.002 =
    // 0.702 s and wakes at 13.002.
    const auto intoSecond = now - duration_cast<seconds>(now);
    std::this_thread::sleep_for(seconds(1) - intoSecond + milliseconds(2));
}

}  // namespace

JobServices RealServices() {
    JobServices s;
    s.openPort = platform::OpenSerialPort;
    s.clock = [] { return std::time(nullptr); };
    s.sleepToNextSecond = SleepToNextSecond;
    // From the worker: other threads still run, so no static destructors.
    s.endProgram = [](int code) {
        // _Exit need not flush stdio buffers, so they are flushed first.
        std::fflush(nullptr);
        std::_Exit(code);
    };
    return s;
}

JobLink::JobLink(JobServices services, std::shared_ptr<JobObserver> observer)
    : services_(std::move(services)),
      observer_(observer ? std::move(observer) : std::make_shared<JobObserver>()) {}

JobLink::~JobLink() {
    // Closes the port only if Abort has not already done so.
    ClosePort();
}

bool JobLink::OpenPort(const std::string& name) {
    platform::OpenResult opened = services_.openPort(name);
    if (!opened.port) {
        // The reason goes with the message: a program started from a menu
        // has no standard error to print it on.
        std::string message = text::kPortOpenError;
        const std::string reason = platform::DescribeOpenFailure(opened);
        if (!reason.empty()) message += "\n" + reason;
        Show(message, MessageKind::kWarning);
        SetPhase(kPhasePortError);
        services_.endProgram(1);
        return false;
    }
    UsePort(std::move(opened.port), opened.path, opened.settings);
    return true;
}

void JobLink::UsePort(std::unique_ptr<platform::SerialPort> port, const std::string& path,
                      const std::string& settings) {
    port_ = std::move(port);
    portOpen_.store(1);  // after the port: ClosePort reads it only after taking the flag
    observer_->OnPortOpened(path, settings);
}

void JobLink::ClosePort() {
    // exchange leaves 0 and returns the old value, so of two racing callers only one sees 1 and
    // closes.
    if (portOpen_.exchange(0) == 1) port_->Close();
}

ReadOutcome JobLink::ReadByte(std::uint8_t& byte) {
    // With no port, the read counts as a failure and sets portFailed_ like a real one.
    const ReadOutcome got = port_ ? port_->ReadByte(byte) : ReadOutcome::kFailure;
    if (got == ReadOutcome::kFailure) {
        // Nothing here clears it, so it stays set for the rest of the link.
        portFailed_ = true;
    } else if (got == ReadOutcome::kByte) {
        // Only a byte that arrived reaches the observer; a time-out is silent.
        observer_->OnRead(byte);
    }
    return got;
}

bool JobLink::Write(const std::uint8_t* data, std::size_t count) {
    if (!port_ || !port_->Write(data, count)) {
        portFailed_ = true;
        return false;
    }
    // The observer hears only of bytes the port took.
    observer_->OnWritten(data, count);
    return true;
}

int JobLink::WaitForByte(std::uint8_t b) {
    for (;;) {
        std::uint8_t got = 0;
        const ReadOutcome outcome = ReadByte(got);
        if (outcome == ReadOutcome::kFailure) return kPhaseFailed;
        // A time-out just repeats the read.
        if (outcome == ReadOutcome::kByte && got == b) return kPhaseOk;
    }
}

std::time_t JobLink::Clock() {
    return services_.clock();
}

void JobLink::WaitSeconds(int n) {
    const std::time_t start = Clock();
    std::time_t now = Clock();
    // With start at 100 and n = 2, the loop sleeps to 101 and then 102, and ends at a difference
    // of 2. With n of 0 or less it returns at once. With no sleep service it rereads the clock at
    // once.
    while (std::difftime(now, start) < n) {
        if (services_.sleepToNextSecond) services_.sleepToNextSecond();
        now = Clock();
    }
}

void JobLink::SetPhase(std::int32_t phase) {
    phase_.store(phase, std::memory_order_relaxed);
    observer_->OnPhase(phase);
}

void JobLink::SetProgress(std::int32_t progress) {
    progress_.store(progress, std::memory_order_relaxed);
    observer_->OnProgress(progress);
}

void JobLink::AddProgress(std::int32_t step) {
    // This is a separate read and store, not an atomic add; only the worker changes progress.
    SetProgress(progress_.load(std::memory_order_relaxed) + step);
}

JobStatus JobLink::Status() const {
    // The two reads are separate, so a pair may mix values from either side of an update.
    return {phase_.load(std::memory_order_relaxed), progress_.load(std::memory_order_relaxed)};
}

void JobLink::Show(const std::string& text, MessageKind kind) {
    // This is set before the observer call, so it already holds while the message is still shown.
    if (kind == MessageKind::kWarning) warningShown_ = true;
    observer_->OnMessage(text, kind);
}

std::string JobLink::PortFailureReason() const {
    return port_ ? port_->FailureReason() : std::string();
}

}  // namespace velstro::engine
