/*
 * Tests SendApplication, which sends the image held in JobFiles to the device as 527-byte frames;
 * every test queues the device's 'R' before calling it. The fixture opens the port and plays the
 * device through onWrite. It keeps each frame and the progress at that moment, answers the
 * last-block frame with reply, and answers every other frame through afterFrame when one is set,
 * or with 'N' otherwise. UseImage must run before SendApplication, since the job reads its files
 * from disk before the port is used. Received then rebuilds the image from the frames' data parts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/job_files.h"
#include "engine/phases.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace velstro::engine;

using velstro::engine::MessageKind;
using velstro::test::PatternBytes;
using velstro::test::ScriptedRead;
using velstro::test::ShownMessage;
using velstro::test::WriteTempFile;
using Bytes = std::vector<std::uint8_t>;

// Flash size the image fills: 512 frames of 512 data bytes (512 × 512 = 262,144).
constexpr std::size_t kImage = 262144;

class SendApplicationTest : public velstro::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(link().OpenPort("COM1"));
        line->onWrite = [this](auto& l, const std::uint8_t* d, std::size_t n) {
            frames.emplace_back(d, d + n);
            // Progress is read while the write is in progress, so it shows the value set before
            // this frame left.
            progressAtFrame.push_back(link().Status().progress);
            // Byte 5 holds the last-block flag (1 only on the final frame), so only the final
            // frame gets the closing reply text.
            bool last = d[5] == 0x01;
            if (last) {
                l.PushText(reply.c_str());
            } else if (afterFrame) {
                // afterFrame gets the 1-based frame count and replaces the default 'N', so it must
                // push 'N' itself wherever that answer is still wanted.
                afterFrame(static_cast<int>(frames.size()), l);
            } else {
                l.Push({'N'});
            }
        };
    }

    // The job reads both files before the port is used.
    void UseImage(const Bytes& image) {
        imagePath = WriteTempFile("image.bin", image);
        const JobRequest request{WriteTempFile("app-test-loader.bin", {1}), imagePath, "COM1"};
        ASSERT_TRUE(ReadJobFiles(request, link(), files)) << "expected loader and image to be read";
    }

    // The image as the device puts it together from the frames' data.
    Bytes Received() const {
        Bytes out;
        // Each frame is 12 header bytes, the data, then a 2-byte sum and a closing byte; only the
        // data part is kept.
        for (const auto& f : frames) out.insert(out.end(), f.begin() + 12, f.end() - 3);
        return out;
    }

    std::vector<Bytes> frames;
    // Progress seen at each frame write, in the same order as frames.
    std::vector<int> progressAtFrame;
    // Text the device sends after the last-block frame; a test may change it before calling
    // SendApplication.
    std::string reply = "12345";
    std::function<void(int, velstro::test::ScriptedLine&)> afterFrame;
    // Path of the image file, needed to build the expected notice text.
    std::string imagePath;
    JobFiles files;
};

TEST_F(SendApplicationTest, FullImageGoesOutInFiveHundredTwelveFrames) {
    Bytes image = PatternBytes(kImage, 1);
    UseImage(image);
    line->Push({'N', ';', 'x'});  // leftovers of the erase report, dropped
    line->Push({'R'});
    EXPECT_EQ(SendApplication(link(), files.image), kPhaseOk);

    // 262,144 bytes / 512 per frame = 512 frames; byte 8 stays 0x00 and byte 9 carries the block
    // number's low eight bits, so frames 256 and 512 both carry 0x00.
    ASSERT_EQ(frames.size(), 512u);
    for (std::size_t k = 1; k <= 512; ++k) {
        const Bytes& f = frames[k - 1];
        ASSERT_EQ(f.size(), 527u) << "frame " << k;
        EXPECT_EQ(f[5], k == 512 ? 1 : 0) << "last-block flag of frame " << k;
        EXPECT_EQ(f[8], 0x00) << "frame " << k;
        EXPECT_EQ(f[9], static_cast<std::uint8_t>(k & 0xFF)) << "frame " << k;
    }
    EXPECT_EQ(Received(), image);
    // Progress rises by 10000 / 512 = 19 (integer division) before each frame: 19 at the first,
    // 512 × 19 = 9728 at the last, never the full 10000.
    EXPECT_EQ(progressAtFrame.front(), 19);
    EXPECT_EQ(progressAtFrame.back(), 9728);
    EXPECT_EQ(Messages(),
              (std::vector<ShownMessage>{{"UPLOAD  COMPLEATED !", MessageKind::kInformation}}));
    EXPECT_EQ(link().Status().phase, kPhaseFinished);
}

TEST_F(SendApplicationTest, PhaseNineOnlyAfterTheCompletionIsDismissed) {
    UseImage(Bytes(kImage, 0));
    line->Push({'R'});
    // onMessage runs while the completion box is shown: the phase must still be the sending phase
    // then, and becomes finished only after the box returns.
    onMessage = [this](const std::string&) {
        EXPECT_EQ(link().Status().phase, kPhaseSendingApplication);
    };
    EXPECT_EQ(SendApplication(link(), files.image), kPhaseOk);
    EXPECT_EQ(link().Status().phase, kPhaseFinished);
}

TEST_F(SendApplicationTest, LongerImageSendsOnlyItsFirstPart) {
    Bytes image = PatternBytes(kImage + 1000, 2);
    UseImage(image);
    line->Push({'R'});
    EXPECT_EQ(SendApplication(link(), files.image), kPhaseOk);
    // Bytes past the flash size are dropped; only the first 262,144 reach the device.
    EXPECT_EQ(Received(), Bytes(image.begin(), image.begin() + kImage));
}

// A raw image shorter than the flash is followed by what erased flash holds,
// as a load file's gaps are: no frame carries a byte the file did not give,
// and the person is told how much of the flash stays erased.
struct ShortCase {
    const char* name;
    std::size_t size;
    std::string notice;  // after the file's name; empty: nothing to tell
};

// Lets gtest name each parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const ShortCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortImage : public SendApplicationTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortImage, IsFollowedByErasedFlash) {
    const ShortCase& c = GetParam();
    // A device image starts with its vector table: zero bytes, never text.
    Bytes image = PatternBytes(c.size, 3);
    image[0] = 0x00;
    UseImage(image);
    // UseImage asserts inside a helper, which returns only from the helper; this stops the test
    // when the files could not be read.
    if (HasFatalFailure()) return;
    line->Push({'R'});
    EXPECT_EQ(SendApplication(link(), files.image), kPhaseOk);

    Bytes expected(image.begin(),
                   image.begin() + static_cast<std::ptrdiff_t>(std::min(c.size, kImage)));
    // Expected device image: the file's bytes, then 0xFF up to the flash size; e.g. 1,124 file
    // bytes followed by 261,020 bytes of 0xFF.
    expected.resize(kImage, 0xFF);
    const Bytes received = Received();
    ASSERT_EQ(received.size(), kImage);
    // mismatch reports the first differing byte instead of printing two 262,144-byte vectors on
    // failure.
    const auto differ = std::mismatch(expected.begin(), expected.end(), received.begin());
    EXPECT_TRUE(differ.first == expected.end())
        << "first difference at byte " << (differ.first - expected.begin()) << ": expected "
        << int{*differ.first} << ", came " << int{*differ.second};
    // The notice begins with the image's path; a file that fills the flash gives no notice at all.
    const std::vector<std::string> want =
        c.notice.empty() ? std::vector<std::string>{}
                         : std::vector<std::string>{imagePath + ": " + c.notice};
    EXPECT_EQ(observer->Notices(), want);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"UPLOAD  COMPLEATED !"});
}

// Each count is 262,144 minus the size, e.g. 262,144 − 40,960 = 221,184; the one-byte case uses
// the singular "byte ... stays".
INSTANTIATE_TEST_SUITE_P(
    Sizes, ShortImage,
    ::testing::Values(
        ShortCase{"ShorterThanABlock", 3,
                  "3 bytes; the other 262,141 bytes of the flash stay erased (0xFF)"},
        ShortCase{"OneBlock", 512,
                  "512 bytes; the other 261,632 bytes of the flash stay erased (0xFF)"},
        ShortCase{"EndingInsideTheThirdBlock", 2 * 512 + 100,
                  "1,124 bytes; the other 261,020 bytes of the flash stay erased (0xFF)"},
        ShortCase{"FortyKiB", 40960,
                  "40,960 bytes; the other 221,184 bytes of the flash stay erased (0xFF)"},
        ShortCase{"OneByteShort", kImage - 1,
                  "262,143 bytes; the other 1 byte of the flash stays erased (0xFF)"},
        ShortCase{"WholeFlash", kImage, ""}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SendApplicationTest, ImageIsWhatTheFileWasWhenTheJobBegan) {
    Bytes before = PatternBytes(kImage, 21);
    UseImage(before);
    // Rewritten while the job waits for 'R': the device still gets one image.
    WriteTempFile("image.bin", PatternBytes(kImage / 2, 22));
    line->Push({'R'});
    EXPECT_EQ(SendApplication(link(), files.image), kPhaseOk);
    EXPECT_EQ(Received(), before);
}

TEST_F(SendApplicationTest, ChecksumAnswerEndsAWaitAfterSAndFourCharacters) {
    UseImage(Bytes(kImage, 7));
    line->Push({'R'});
    // Frames 2 and 3 get only the scripted text and no 'N'; from frame 4 on, each frame also gets
    // 'N'. Each wait that sees 'S' and four checksum characters shows the checksum message, so two
    // such messages precede the completion message, and all 512 frames still go out.
    afterFrame = [](int k, auto& l) {
        if (k == 1) l.Push({'0', '1', 'N'});  // before any 'S': ignored
        if (k == 2) l.PushText("S0A?98");     // 'A' is no checksum character
        if (k == 3) l.PushText("7");          // index already at 4: one ends the wait
        if (k == 4) l.PushText("S12");        // back to counting from 0...
        if (k >= 4) l.Push({'N'});
    };
    EXPECT_EQ(SendApplication(link(), files.image), kPhaseOk);
    EXPECT_EQ(frames.size(), 512u);
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{"Upload finished. Checksum :",
                                        "Upload finished. Checksum :", "UPLOAD  COMPLEATED !"}));
}

TEST_F(SendApplicationTest, UnfinishedChecksumKeepsWaiting) {
    UseImage(Bytes(kImage, 7));
    line->Push({'R'});
    // After the first frame the device sends an unfinished checksum, then 100 empty reads: silence
    // does not end the wait, and only the failed read does, with no message and no second frame.
    afterFrame = [](int, auto& l) {
        l.PushText("S1");
        l.PushNoBytes(100);
        l.reads.push_back(ScriptedRead::Failure());
    };
    EXPECT_EQ(SendApplication(link(), files.image), kPhaseFailed);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SendApplicationTest, ShortReplyEndsAfterTenWholeSeconds) {
    UseImage(Bytes(kImage, 7));
    line->Push({'R'});
    // "12" is shorter than the default "12345", so the last frame's wait ends on its time limit
    // rather than on the reply.
    reply = "12";
    std::int64_t lastFrameAt = -1;
    // Records the clock at the completion box in seconds past 1,800,000,000; the 500 ms advance
    // puts the start mid-second.
    onMessage = [&](const std::string&) { lastFrameAt = clock.Now() - 1'800'000'000; };
    clock.AdvanceMs(500);
    EXPECT_EQ(SendApplication(link(), files.image), kPhaseOk);
    // The reads stop at the first one begun more than 10 seconds after the
    // frame; by whole seconds that is a difference of 11.
    EXPECT_EQ(lastFrameAt, 11);
}

TEST_F(SendApplicationTest, CancelDuringFramesEndsWithoutMessage) {
    UseImage(Bytes(kImage, 7));
    line->Push({'R'});
    // Closing the port at frame 100 instead of answering makes the wait fail; the phase stays at
    // sending and no box appears.
    afterFrame = [this](int k, auto& l) {
        if (k == 100) {
            link().ClosePort();
        } else {
            l.Push({'N'});
        }
    };
    EXPECT_EQ(SendApplication(link(), files.image), kPhaseFailed);
    EXPECT_EQ(frames.size(), 100u);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(link().Status().phase, kPhaseSendingApplication);
}

TEST_F(SendApplicationTest, FailedFrameWriteEndsThePhase) {
    UseImage(Bytes(kImage, 7));
    line->Push({'R'});
    // With every write failing, the first frame write ends the phase and nothing is shown.
    line->failWrites = true;
    EXPECT_EQ(SendApplication(link(), files.image), kPhaseFailed);
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
