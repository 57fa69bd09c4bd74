#include "engine/app_upload.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/job_files.h"
#include "engine/serial_link.h"
#include "engine/upload_job.h"
#include "tests/support/engine_fixture.h"

namespace {

using velstro::platform::MessageKind;
using velstro::test::PatternBytes;
using velstro::test::ScriptedRead;
using velstro::test::ShownMessage;
using velstro::test::WriteTempFile;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kImage = 262144;

class SendApplicationTest : public velstro::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(OpenPort());
        line->onWrite = [this](auto& l, const std::uint8_t* d, std::size_t n) {
            frames.emplace_back(d, d + n);
            progressAtFrame.push_back(g_progress.load());
            bool last = d[5] == 0x01;
            if (last) {
                l.PushText(reply.c_str());
            } else if (afterFrame) {
                afterFrame(static_cast<int>(frames.size()), l);
            } else {
                l.Push({'N'});
            }
        };
    }

    void UseImage(const Bytes& image) {
        g_appName = WriteTempFile("image.bin", image);
        LoadFiles();
    }
    // The job reads both files before the port is used.
    void LoadFiles() {
        g_loaderName = WriteTempFile("app-test-loader.bin", {1});
        ASSERT_TRUE(LoadJobFiles()) << "expected loader and image to be read";
    }

    // The image as the device puts it together from the frames' data.
    Bytes Received() const {
        Bytes out;
        for (const auto& f : frames) out.insert(out.end(), f.begin() + 12, f.end() - 3);
        return out;
    }

    std::vector<Bytes> frames;
    std::vector<int> progressAtFrame;
    std::string reply = "12345";
    std::function<void(int, velstro::test::ScriptedLine&)> afterFrame;
};

TEST_F(SendApplicationTest, FullImageGoesOutInFiveHundredTwelveFrames) {
    Bytes image = PatternBytes(kImage, 1);
    UseImage(image);
    line->Push({'N', ';', 'x'});  // leftovers of the erase report, dropped
    line->Push({'R'});
    EXPECT_EQ(SendApplication(), kPhaseOk);

    ASSERT_EQ(frames.size(), 512u);
    for (std::size_t k = 1; k <= 512; ++k) {
        const Bytes& f = frames[k - 1];
        ASSERT_EQ(f.size(), 527u) << "frame " << k;
        EXPECT_EQ(f[5], k == 512 ? 1 : 0) << "last-block flag of frame " << k;
        EXPECT_EQ(f[8], 0x00) << "frame " << k;
        EXPECT_EQ(f[9], static_cast<std::uint8_t>(k & 0xFF)) << "frame " << k;
    }
    EXPECT_EQ(Received(), image);
    EXPECT_EQ(progressAtFrame.front(), 19);
    EXPECT_EQ(progressAtFrame.back(), 9728);
    EXPECT_EQ(Messages(),
              (std::vector<ShownMessage>{{"UPLOAD  COMPLEATED !", MessageKind::kInformation}}));
    EXPECT_EQ(g_phase.load(), kPhaseFinished);
}

TEST_F(SendApplicationTest, PhaseNineOnlyAfterTheCompletionIsDismissed) {
    UseImage(Bytes(kImage, 0));
    line->Push({'R'});
    onMessage = [](const std::string&) { EXPECT_EQ(g_phase.load(), kPhaseSendingApplication); };
    EXPECT_EQ(SendApplication(), kPhaseOk);
    EXPECT_EQ(g_phase.load(), kPhaseFinished);
}

TEST_F(SendApplicationTest, LongerImageSendsOnlyItsFirstPart) {
    Bytes image = PatternBytes(kImage + 1000, 2);
    UseImage(image);
    line->Push({'R'});
    EXPECT_EQ(SendApplication(), kPhaseOk);
    EXPECT_EQ(Received(), Bytes(image.begin(), image.begin() + kImage));
}

TEST_F(SendApplicationTest, ShorterImageRepeatsWhatTheBlockAreaHeld) {
    // Ends 100 bytes into block 3: the rest of block 3 is block 2's tail,
    // and every later block repeats block 3.
    Bytes image = PatternBytes(2 * 512 + 100, 3);
    UseImage(image);
    line->Push({'R'});
    EXPECT_EQ(SendApplication(), kPhaseOk);

    Bytes block3(image.begin() + 1024, image.end());
    block3.insert(block3.end(), image.begin() + 512 + 100, image.begin() + 1024);
    Bytes expected(image.begin(), image.begin() + 1024);
    while (expected.size() < kImage) expected.insert(expected.end(), block3.begin(), block3.end());
    EXPECT_EQ(Received(), expected);
}

TEST_F(SendApplicationTest, ImageShorterThanABlockShowsZerosBehindIt) {
    UseImage({1, 2, 3});
    line->Push({'R'});
    EXPECT_EQ(SendApplication(), kPhaseOk);
    Bytes first(frames[0].begin() + 12, frames[0].end() - 3);
    Bytes expected(512, 0);
    expected[0] = 1, expected[1] = 2, expected[2] = 3;
    EXPECT_EQ(first, expected);
}

TEST_F(SendApplicationTest, ImageIsWhatTheFileWasWhenTheJobBegan) {
    Bytes before = PatternBytes(kImage, 21);
    UseImage(before);
    // Rewritten while the job waits for 'R': the device still gets one image.
    WriteTempFile("image.bin", PatternBytes(kImage / 2, 22));
    line->Push({'R'});
    EXPECT_EQ(SendApplication(), kPhaseOk);
    EXPECT_EQ(Received(), before);
}

TEST_F(SendApplicationTest, FirstNameWinsOverTheSecond) {
    Bytes image = PatternBytes(kImage, 4);
    g_appPath = WriteTempFile("chosen.bin", image);
    g_appName = "/nonexistent/typed.bin";
    LoadFiles();
    line->Push({'R'});
    EXPECT_EQ(SendApplication(), kPhaseOk);
    EXPECT_EQ(Received(), image);
}

TEST_F(SendApplicationTest, ChecksumAnswerEndsAWaitAfterSAndFourCharacters) {
    UseImage(Bytes(kImage, 7));
    line->Push({'R'});
    afterFrame = [](int k, auto& l) {
        if (k == 1) l.Push({'0', '1', 'N'});  // before any 'S': ignored
        if (k == 2) l.PushText("S0A?98");     // 'A' is no checksum character
        if (k == 3) l.PushText("7");          // index already at 4: one ends the wait
        if (k == 4) l.PushText("S12");        // back to counting from 0...
        if (k >= 4) l.Push({'N'});
    };
    EXPECT_EQ(SendApplication(), kPhaseOk);
    EXPECT_EQ(frames.size(), 512u);
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{"Upload finished. Checksum :",
                                        "Upload finished. Checksum :", "UPLOAD  COMPLEATED !"}));
}

TEST_F(SendApplicationTest, UnfinishedChecksumKeepsWaiting) {
    UseImage(Bytes(kImage, 7));
    line->Push({'R'});
    afterFrame = [](int, auto& l) {
        l.PushText("S1");
        l.PushNoBytes(100);
        l.reads.push_back(ScriptedRead::Failure());
    };
    EXPECT_EQ(SendApplication(), kPhaseFailed);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SendApplicationTest, ShortReplyEndsAfterTenWholeSeconds) {
    UseImage(Bytes(kImage, 7));
    line->Push({'R'});
    reply = "12";
    std::int64_t lastFrameAt = -1;
    onMessage = [&](const std::string&) { lastFrameAt = clock.Now() - 1'800'000'000; };
    clock.AdvanceMs(500);
    EXPECT_EQ(SendApplication(), kPhaseOk);
    // The reads stop at the first one begun more than 10 seconds after the
    // frame; by whole seconds that is a difference of 11.
    EXPECT_EQ(lastFrameAt, 11);
}

TEST_F(SendApplicationTest, CancelDuringFramesEndsWithoutMessage) {
    UseImage(Bytes(kImage, 7));
    line->Push({'R'});
    afterFrame = [](int k, auto& l) {
        if (k == 100) {
            ClosePort();
        } else {
            l.Push({'N'});
        }
    };
    EXPECT_EQ(SendApplication(), kPhaseFailed);
    EXPECT_EQ(frames.size(), 100u);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(g_phase.load(), kPhaseSendingApplication);
}

TEST_F(SendApplicationTest, FailedFrameWriteEndsThePhase) {
    UseImage(Bytes(kImage, 7));
    line->Push({'R'});
    line->failWrites = true;
    EXPECT_EQ(SendApplication(), kPhaseFailed);
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
