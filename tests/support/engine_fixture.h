#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mutex.h"
#include "platform/services.h"
#include "tests/support/fake_clock.h"
#include "tests/support/pattern_bytes.h"
#include "tests/support/scripted_port.h"

namespace velstro::test {

struct ShownMessage {
    std::string text;
    platform::MessageKind kind;
    bool operator==(const ShownMessage&) const = default;
};

// Installs a scripted port, a fake clock and a recording message sink, and
// puts the engine's file-scope state back to how a program starts.
class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<ShownMessage> Messages();
    std::vector<std::string> MessageTexts();

    std::shared_ptr<ScriptedLine> line = std::make_shared<ScriptedLine>();
    FakeClock clock;
    // The port the last OpenPort got, if any.
    ScriptedPort* port = nullptr;
    bool portMissing = false;
    std::vector<int> endCodes;
    // Runs while a message is "on screen", before it counts as dismissed.
    std::function<void(const std::string&)> onMessage;

  private:
    // Workers show messages while the test reads them.
    platform::Mutex mutex_;
    std::vector<ShownMessage> messages_ GUARDED_BY(mutex_);
};

// Writes a file into the test's temporary folder and returns its path.
std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes);

}  // namespace velstro::test
