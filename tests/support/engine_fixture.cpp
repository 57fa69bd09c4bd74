#include "tests/support/engine_fixture.h"

#include <unistd.h>

#include <fstream>

#include "engine/upload_job.h"

namespace velstro::test {

void EngineFixture::SetUp() {
    platform::Services s;
    s.openPort = [this](const std::string&) {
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
    // spins on the clock ends.
    s.clock = [this] {
        clock.AdvanceMs(1);
        return clock.Now();
    };
    s.showMessage = [this](const std::string& text, platform::MessageKind kind) {
        if (onMessage) onMessage(text);
        platform::MutexLock lock(mutex_);
        messages_.push_back({text, kind});
    };
    s.endProgram = [this](int code) { endCodes.push_back(code); };
    platform::InstallServices(std::move(s));
    line->clock = &clock;

    g_phase = kPhaseIdle;
    g_progress = 0;
    g_portOpen = 0;
    g_hComm.reset();
    g_loaderAltName.clear();
    g_loaderName.clear();
    g_appPath.clear();
    g_appName.clear();
    g_portName.clear();
}

void EngineFixture::TearDown() {
    ASSERT_TRUE(WaitForIdleEngine(10000)) << "expected every worker to have ended";
    CloseAllJobFiles();
    g_portOpen = 0;
    g_hComm.reset();
    platform::InstallServices(platform::RealServices());
}

std::vector<ShownMessage> EngineFixture::Messages() {
    platform::MutexLock lock(mutex_);
    return messages_;
}

std::vector<std::string> EngineFixture::MessageTexts() {
    std::vector<std::string> texts;
    for (const auto& m : Messages()) texts.push_back(m.text);
    return texts;
}

std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string dir = ::testing::TempDir();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::string path = dir + "velstro-" + std::to_string(::getpid()) + "-" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace velstro::test
