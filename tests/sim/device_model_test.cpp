// The device's protocol on its own, fed bytes at chosen times: what it sends,
// when, and what it makes of odd input.
#include "sim/device_model.h"

#include <gtest/gtest.h>

#include <optional>

#include "sim/protocol_bytes.h"
#include "tests/sim/test_host.h"

namespace velstro::sim {
namespace {

using namespace std::chrono_literals;
using Clock = DeviceModel::Clock;
using Bytes = std::vector<std::uint8_t>;

struct Sent {
    std::uint8_t byte;
    Clock::time_point at;
};

class DeviceModelTest : public ::testing::Test {
  protected:
    void Make(DeviceConfig config) { model_.emplace(config); }

    // Feeds `bytes` at the current time; returns what the device sends in
    // answer, step markers passed as the runner would.
    std::vector<Sent> FeedTimed(const Bytes& bytes) {
        for (std::uint8_t b : bytes) model_->OnByte(b, now_);
        std::vector<Sent> sent;
        auto& box = model_->outbox();
        while (!box.empty()) {
            Output out = box.front();
            box.pop_front();
            if (out.kind == Output::Kind::kStep) model_->OnStepReached(out.step);
            if (out.kind == Output::Kind::kByte) sent.push_back({out.byte, out.notBefore});
        }
        return sent;
    }
    Bytes Feed(const Bytes& bytes) {
        Bytes plain;
        for (const Sent& s : FeedTimed(bytes)) plain.push_back(s.byte);
        return plain;
    }
    // Through the boot program up to the loader bytes.
    void BootToLoader(std::uint16_t length) {
        Feed({0x00, 0x55, static_cast<std::uint8_t>(length >> 8),
              static_cast<std::uint8_t>(length & 0xFF)});
    }

    std::optional<DeviceModel> model_;
    Clock::time_point now_{10s};
};

TEST_F(DeviceModelTest, AnswersOnlyAfterTheProbesItNeeds) {
    Make({.zerosNeeded = 3});
    EXPECT_EQ(Feed({0x00, 'A', 0x00}), Bytes{}) << "two probes must not be enough";
    EXPECT_EQ(Feed({0x00}), Bytes{0x00});
}

TEST_F(DeviceModelTest, FreshProbeBeforeTheRequestStartsTheCountAgain) {
    Make({.zerosNeeded = 2});
    EXPECT_EQ(Feed({0x00, 0x00}), Bytes{0x00});
    EXPECT_EQ(Feed({0x00}), Bytes{}) << "the count must start again, not carry on";
    EXPECT_EQ(Feed({0x00}), Bytes{0x00});
    EXPECT_EQ(Feed({0x55}), Bytes{0xAA});
}

TEST_F(DeviceModelTest, WrongEchoComesFirstAndEchoesWaitTheirDelay) {
    Make({.echoDelayMs = 16, .wrongEchoes = true});
    Feed({0x00, 0x55});
    std::vector<Sent> sent = FeedTimed({0x00});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].byte, 0xFF) << "a wrong byte must come before the echo";
    EXPECT_EQ(sent[1].byte, 0x00);
    EXPECT_EQ(sent[1].at - now_, Clock::duration(16ms));
}

TEST_F(DeviceModelTest, EmptyLoaderGoesStraightToTheErase) {
    Make({});
    Feed({0x00, 0x55, 0x00});
    Bytes afterLength = Feed({0x00});
    ASSERT_GE(afterLength.size(), 2u);
    EXPECT_EQ(afterLength[0], 0x00) << "the length's echo";
    EXPECT_EQ(afterLength[1], 0xAA) << "then the end of the loader";
    EXPECT_EQ(afterLength.back(), 'R');
}

struct ReportCase {
    const char* name;
    int repeats;
    bool noise;
    bool noiseBeforeReady;
};

class EraseReportTest : public DeviceModelTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(EraseReportTest, CountedCharactersEndWithTheLastAndReadyFollows) {
    const ReportCase& c = GetParam();
    Make({.eraseMs = 120,
          .reportRepeats = c.repeats,
          .reportNoise = c.noise,
          .noiseBeforeReady = c.noiseBeforeReady});
    BootToLoader(1);
    std::vector<Sent> sent = FeedTimed({0x42});
    ASSERT_GE(sent.size(), 3u);
    ASSERT_EQ(sent[0].byte, 0x42) << "the echo comes first";
    ASSERT_EQ(sent[1].byte, 0xAA) << "then the end of the loader";

    Bytes counted, noise, beforeReady;
    Clock::time_point lastAt{};
    bool reportDone = false;
    for (std::size_t i = 2; i + 1 < sent.size(); ++i) {
        std::uint8_t b = sent[i].byte;
        if (reportDone) {
            beforeReady.push_back(b);
        } else if (b >= '0' && b <= ';') {
            counted.push_back(b);
            lastAt = sent[i].at;
            reportDone = counted.size() == static_cast<std::size_t>(12 * c.repeats);
        } else {
            noise.push_back(b);
        }
    }
    Bytes expected;
    for (std::uint8_t ch = '0'; ch <= ';'; ++ch) expected.insert(expected.end(), c.repeats, ch);
    EXPECT_EQ(counted, expected) << "came " << testing::Hex(counted);
    EXPECT_EQ(lastAt - now_, Clock::duration(120ms)) << "';' must end the erase time";
    EXPECT_EQ(noise.empty(), !c.noise) << "noise came as " << testing::Hex(noise);
    EXPECT_EQ(beforeReady.empty(), !c.noiseBeforeReady)
        << "before 'R' came " << testing::Hex(beforeReady);
    EXPECT_EQ(std::count(beforeReady.begin(), beforeReady.end(), 'R'), 0);
    EXPECT_EQ(sent.back().byte, 'R');
}

INSTANTIATE_TEST_SUITE_P(Reports, EraseReportTest,
                         ::testing::Values(ReportCase{"Plain", 1, false, false},
                                           ReportCase{"Repeated", 3, false, false},
                                           ReportCase{"Noisy", 1, true, false},
                                           ReportCase{"NoiseBeforeReady", 2, true, true}),
                         [](const auto& c) { return std::string(c.param.name); });

class DeviceModelFramesTest : public DeviceModelTest {
  protected:
    void SetUp() override {
        Make({});
        BootToLoader(1);
        Feed({0x42});
    }
    Bytes Block(std::uint8_t fill) { return Bytes(protocol::kBlockSize, fill); }
};

TEST_F(DeviceModelFramesTest, ExtraMarksBeforeAFrameAreLeadIn) {
    Bytes bytes = {0xFF, 0xFF, 0x17};  // a broken start, then a frame with a long lead-in
    bytes.insert(bytes.end(), 3, 0xFF);
    Bytes frame = testing::BuildFrame(Block(0x21), 1, false);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    EXPECT_EQ(Feed(bytes), Bytes{'N'});
    EXPECT_EQ(model_->job().badFrames, 0);
    EXPECT_EQ(model_->job().flash[0], 0x21);
}

TEST_F(DeviceModelTest, ProbeInsideALoaderIsDataUnlessTheLineWasQuiet) {
    Make({});
    BootToLoader(3);
    EXPECT_EQ(Feed({0x00}), Bytes{0x00}) << "a loader byte 0x00 is echoed";
    now_ += 1500ms;
    EXPECT_EQ(Feed({0x00}), Bytes{0x00}) << "after quiet: the bit-rate answer";
    EXPECT_EQ(Feed({0x55}), Bytes{0xAA}) << "and the new job goes on from the sync";
    std::vector<JobReport> ended = model_->TakeEndedJobs();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].end, JobEnd::kAbandoned);
    EXPECT_EQ(ended[0].loader, Bytes{0x00});
}

TEST_F(DeviceModelTest, HangUpFollowsTheStepAndNothingIsSentAfter) {
    Make({.hangUpAt = StepPoint{Step::kFrame, 1}});
    BootToLoader(1);
    Feed({0x42});
    for (std::uint8_t b : testing::BuildFrame(Bytes(512, 1), 1, false)) model_->OnByte(b, now_);
    auto& box = model_->outbox();
    ASSERT_EQ(box.size(), 2u) << "expected the step and the hang-up only";
    EXPECT_EQ(box[0].kind, Output::Kind::kStep);
    EXPECT_EQ(box[1].kind, Output::Kind::kHangUp);
}

}  // namespace
}  // namespace velstro::sim
