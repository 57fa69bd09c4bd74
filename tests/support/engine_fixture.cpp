/*
 * Wires the engine tests to fakes. SetUp swaps the open, clock and end-of-program services for
 * lambdas over the fixture's own fields: each open hands out a fresh ScriptedPort on the shared
 * line, or fails when portMissing is set. RecordingObserver keeps messages and notices under one
 * mutex and hands out copies. TearDown fails the test unless every engine worker has ended within
 * ten seconds.
 */
#include "tests/support/engine_fixture.h"

#include <unistd.h>

#include <fstream>

namespace velstro::test {

// The hook runs before the lock is taken, so it may call Messages() itself; the message is
// recorded only after the hook returns.
void RecordingObserver::OnMessage(const std::string& text, engine::MessageKind kind) {
    if (onMessage) onMessage(text);
    platform::MutexLock lock(mutex_);
    messages_.push_back({text, kind});
}

void RecordingObserver::OnNotice(const std::string& text) {
    platform::MutexLock lock(mutex_);
    notices_.push_back(text);
}

std::vector<ShownMessage> RecordingObserver::Messages() {
    platform::MutexLock lock(mutex_);
    return messages_;
}

std::vector<std::string> RecordingObserver::Notices() {
    platform::MutexLock lock(mutex_);
    return notices_;
}

void EngineFixture::SetUp() {
    // Every open makes a new port over the same line, so a reopened port goes on with the same
    // script; the OpenResult owns it, and port only points at it.
    services.openPort = [this](const std::string&) {
        platform::OpenResult r;
        if (portMissing) {
            r.failure = platform::OpenFailure::kNoSuchPort;
            return r;
        }
        auto scripted = std::make_unique<ScriptedPort>(line);
        port = scripted.get();
        r.port = std::move(scripted);
        return r;
    };
    // Every reading moves the clock by a millisecond, so that a wait that
    // reads the clock over and over ends.
    services.clock = [this] {
        // Now() counts whole seconds, so it takes 1000 readings to move it by one second.
        clock.AdvanceMs(1);
        return clock.Now();
    };
    // The code is only collected, so the test process goes on.
    services.endProgram = [this](int code) { endCodes.push_back(code); };
    // Empty reads of the line move this same clock, by 10 ms each.
    line->clock = &clock;
}

void EngineFixture::TearDown() {
    // Waits up to 10000 ms.
    ASSERT_TRUE(engine::WaitForIdleEngine(10000)) << "expected every worker to have ended";
}

std::shared_ptr<engine::UploadJob> EngineFixture::MakeJob(engine::JobRequest request) {
    return std::make_shared<engine::UploadJob>(std::move(request), services, observer);
}

engine::JobLink& EngineFixture::link() {
    // Made once, so changes to services after the first call do not reach it.
    if (!link_) link_ = std::make_unique<engine::JobLink>(services, observer);
    return *link_;
}

std::vector<std::string> EngineFixture::MessageTexts() {
    std::vector<std::string> texts;
    for (const auto& m : Messages()) texts.push_back(m.text);
    return texts;
}

std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string dir = ::testing::TempDir();
    // A folder given as "/tmp" becomes "/tmp/".
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // The process id keeps test processes that run at once from sharing a file.
    std::string path = dir + "velstro-" + std::to_string(::getpid()) + "-" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace velstro::test
