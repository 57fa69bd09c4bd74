#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/upload_job.h"
#include "platform/mutex.h"
#include "tests/support/fake_clock.h"
#include "tests/support/pattern_bytes.h"
#include "tests/support/scripted_port.h"

namespace velstro::test {

struct ShownMessage {
    std::string text;
    engine::MessageKind kind;
    bool operator==(const ShownMessage&) const = default;
};

// Records the messages and notices a job shows. Messages may come from
// workers while the test reads them.
class RecordingObserver : public engine::JobObserver {
  public:
    void OnMessage(const std::string& text, engine::MessageKind kind) override;
    void OnNotice(const std::string& text) override;

    std::vector<ShownMessage> Messages();
    std::vector<std::string> Notices();
    // Runs while a message is "on screen", before it counts as dismissed.
    std::function<void(const std::string&)> onMessage;

  private:
    platform::Mutex mutex_;
    std::vector<ShownMessage> messages_ GUARDED_BY(mutex_);
    std::vector<std::string> notices_ GUARDED_BY(mutex_);
};

// Services with a scripted port and a fake clock whose end of the program is
// only recorded, and an observer that records what the job shows.
class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A job with the fixture's services and observer.
    std::shared_ptr<engine::UploadJob> MakeJob(engine::JobRequest request);
    // A link with the fixture's services and observer, made at the first call,
    // for a test that plays the job's worker itself.
    engine::JobLink& link();

    std::vector<ShownMessage> Messages() { return observer->Messages(); }
    std::vector<std::string> MessageTexts();

    std::shared_ptr<ScriptedLine> line = std::make_shared<ScriptedLine>();
    FakeClock clock;
    // The port the last open got, if any.
    ScriptedPort* port = nullptr;
    bool portMissing = false;
    std::vector<int> endCodes;
    // May be changed before the first link() or MakeJob.
    engine::JobServices services;
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
    // Runs while a message is "on screen", before it counts as dismissed.
    std::function<void(const std::string&)>& onMessage = observer->onMessage;

  private:
    std::unique_ptr<engine::JobLink> link_;
};

// Writes a file into the test's temporary folder and returns its path.
std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes);

}  // namespace velstro::test
