#include "engine/upload_job.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mutex.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/scripted_device.h"

namespace {

using namespace velstro::engine;

using velstro::test::OpenDescriptors;
using velstro::test::PatternBytes;
using velstro::test::ScriptedRead;
using velstro::test::WriteTempFile;
using Bytes = std::vector<std::uint8_t>;

class UploadJobTest : public velstro::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        loader = PatternBytes(100, 11);
        image = PatternBytes(262144, 12);
        loaderPath = WriteTempFile("job-loader.bin", loader);
        imagePath = WriteTempFile("job-image.bin", image);
    }

    void Arm(const velstro::sim::DeviceConfig& config = {}) {
        device = std::make_unique<velstro::test::ScriptedDevice>(*line, config);
        job = MakeJob({loaderPath, imagePath, "COM1"});
    }

    // Records each phase code the first time it is seen at a read or write.
    void WatchPhases() {
        auto note = [this] {
            const int phase = job->Status().phase;
            if (phases.empty() || phases.back() != phase) phases.push_back(phase);
        };
        auto play = line->onWrite;
        line->onWrite = [note, play](auto& l, const std::uint8_t* d, std::size_t n) {
            note();
            play(l, d, n);
        };
        line->beforeRead = [note](auto&) { note(); };
    }

    std::shared_ptr<UploadJob> job;
    std::unique_ptr<velstro::test::ScriptedDevice> device;
    Bytes loader, image;
    std::string loaderPath, imagePath;
    std::vector<int> phases;
};

TEST_F(UploadJobTest, StatusBeforeTheJobRunsIsIdleAndZero) {
    Arm();
    EXPECT_EQ(job->Status().phase, kPhaseIdle);
    EXPECT_EQ(job->Status().progress, 0);
}

TEST_F(UploadJobTest, WholeJobSetsThePhasesInOrderAndClosesEverything) {
    int before = OpenDescriptors();
    Arm();
    WatchPhases();
    job->Run();

    phases.push_back(job->Status().phase);
    EXPECT_EQ(phases, (std::vector<int>{2, 3, 5, 4, 7, 9}));
    EXPECT_EQ(device->job().loader, loader);
    ASSERT_EQ(device->job().framesReceived, 512);
    EXPECT_TRUE(device->job().flash == image) << "expected the device's flash to hold the image";
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"UPLOAD  COMPLEATED !"});
    EXPECT_FALSE(job->Link().PortOpen());
    EXPECT_TRUE(port->closed());
    EXPECT_EQ(OpenDescriptors(), before) << "the loader and the image must be closed";
}

// The job's port fails in a phase: because the person cancelled (Abort
// closes it), because the program was told to end (AbortAll), or by itself
// (an adapter pulled, a line hung up).
enum class PortEnd { kAbort, kAbortAll, kLineLost };

struct PortEndCase {
    const char* name;
    PortEnd how;
    int phase;         // at the first read or write seen in this phase
    int atOccurrence;  // ... the n-th one
    std::vector<std::string> messages;
};

void PrintTo(const PortEndCase& c, std::ostream* os) {
    *os << c.name;
}

class PortEndsDuringJob : public UploadJobTest,
                          public ::testing::WithParamInterface<PortEndCase> {};

TEST_P(PortEndsDuringJob, PortClosedOnceFilesClosedPhaseKept) {
    const auto& c = GetParam();
    int before = OpenDescriptors();
    Arm();
    int seen = 0;
    auto maybeEnd = [&](velstro::test::ScriptedLine& l) {
        if (job->Status().phase != c.phase || ++seen != c.atOccurrence) return;
        if (c.how == PortEnd::kAbort) {
            job->Abort();
        } else if (c.how == PortEnd::kAbortAll) {
            UploadJob::AbortAll();
        } else {
            l.reads.clear();
            l.reads.push_back(ScriptedRead::Failure());
            l.failWrites = true;
        }
    };
    auto play = line->onWrite;
    line->onWrite = [&, play](auto& l, const std::uint8_t* d, std::size_t n) {
        play(l, d, n);
        maybeEnd(l);
    };
    line->beforeRead = [&](auto& l) { maybeEnd(l); };

    job->Run();
    EXPECT_EQ(job->Status().phase, c.phase);
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_EQ(line->closeCalls.load(), 1);
    EXPECT_FALSE(job->Link().PortOpen());
    EXPECT_EQ(OpenDescriptors(), before) << "a file of the job stayed open";
}

const char* const kLost = "[E-91]  Port connection lost !";
const char* const kIncomplete = "[E-90]  Upload in compleat !";

// A cancel is the person's own doing and stays silent where the phase is;
// a line lost by itself is always told, once.
INSTANTIATE_TEST_SUITE_P(
    EveryPhase, PortEndsDuringJob,
    ::testing::Values(PortEndCase{"AbortSynchronising", PortEnd::kAbort, 2, 1, {}},
                      PortEndCase{"AbortLoaderByte", PortEnd::kAbort, 5, 40, {kIncomplete}},
                      PortEndCase{"AbortErasing", PortEnd::kAbort, 4, 3, {}},
                      PortEndCase{"AbortWaitingForReady", PortEnd::kAbort, 7, 1, {}},
                      PortEndCase{"AbortFrames", PortEnd::kAbort, 7, 300, {}},
                      PortEndCase{"AbortAllErasing", PortEnd::kAbortAll, 4, 3, {}},
                      PortEndCase{"AbortAllFrames", PortEnd::kAbortAll, 7, 300, {}},
                      PortEndCase{"LostSynchronising", PortEnd::kLineLost, 2, 1, {kLost}},
                      PortEndCase{"LostLoaderByte", PortEnd::kLineLost, 5, 40, {kIncomplete}},
                      PortEndCase{"LostErasing", PortEnd::kLineLost, 4, 3, {kLost}},
                      PortEndCase{"LostWaitingForReady", PortEnd::kLineLost, 7, 1, {kLost}},
                      PortEndCase{"LostFrames", PortEnd::kLineLost, 7, 300, {kLost}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(UploadJobTest, AbortBeforeThePortIsOpenCancelsTheJob) {
    Arm();
    job->Abort();
    job->Run();
    EXPECT_TRUE(line->written.empty()) << "no phase may run after an early cancel";
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(job->Status().phase, kPhaseIdle);
    EXPECT_FALSE(job->Link().PortOpen());
    EXPECT_EQ(port, nullptr) << "a cancelled job must not even open the port";
}

// Cancelled while it waited behind an earlier job: no box, no port, and in
// particular no "Port Open Error" that would end the program.
TEST_F(UploadJobTest, JobCancelledBehindAnotherNeitherChecksFilesNorOpensThePort) {
    portMissing = true;
    loaderPath = "/nonexistent/h8s_user.bin";
    Arm();
    job->Abort();
    job->Run();
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(endCodes.empty());
}

// A program told to end lets every job go, the ones not yet run included:
// those neither read their files nor open the port.
TEST_F(UploadJobTest, AbortAllCancelsEveryJob) {
    Arm();
    auto other = MakeJob({loaderPath, imagePath, "COM2"});
    UploadJob::AbortAll();
    job->Run();
    other->Run();
    EXPECT_EQ(port, nullptr) << "a cancelled job must not even open the port";
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(job->Status().phase, kPhaseIdle);
    EXPECT_EQ(other->Status().phase, kPhaseIdle);
}

TEST_F(UploadJobTest, AbortAfterTheJobChangesNothingForTheNext) {
    Arm();
    job->Run();
    job->Abort();
    job->Abort();

    line = std::make_shared<velstro::test::ScriptedLine>();
    line->clock = &clock;
    Arm();
    job->Run();
    EXPECT_EQ(job->Status().phase, kPhaseFinished);
    EXPECT_EQ(device->job().framesReceived, 512);
}

// A new job's status starts idle with no progress: a job that ends before
// its first phase (a refused file) would otherwise go on showing the end of
// the job before it.
TEST_F(UploadJobTest, SecondJobShowsNothingOfTheFirst) {
    struct Case {
        const char* name;
        int earlierPhase, earlierProgress;  // where the job before stopped
        bool imageMissing;                  // the new job ends before the port
    };
    const Case cases[] = {
        {"after a finished job, a refused image", kPhaseFinished, 9728, true},
        {"after a cancelled upload, a refused image", kPhaseSendingApplication, 2000, true},
        {"after a finished job, a silent device", kPhaseFinished, 9728, false},
    };
    const JobServices fixtureServices = services;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The job before, stopped where the case says.
        auto earlier = MakeJob({loaderPath, imagePath, "COM1"});
        earlier->Link().SetPhase(c.earlierPhase);
        earlier->Link().SetProgress(c.earlierProgress);
        line = std::make_shared<velstro::test::ScriptedLine>();
        line->clock = &clock;
        line->idleReadsBeforeFailure = 5;  // a device that never answers
        std::vector<std::pair<int, int>> status;
        auto record = [&] {
            const JobStatus now = job->Status();
            status.emplace_back(now.phase, now.progress);
        };
        services = fixtureServices;
        services.openPort = [&, open = fixtureServices.openPort](const std::string& name) {
            record();
            return open(name);
        };
        device = std::make_unique<velstro::test::ScriptedDevice>(*line);
        job = MakeJob({loaderPath, c.imageMissing ? "/nonexistent/app.bin" : imagePath, "COM1"});
        record();
        line->beforeRead = [&](auto&) { record(); };
        line->onWrite = nullptr;

        job->Run();
        record();
        ASSERT_GE(status.size(), 2u);
        EXPECT_EQ(status.front(), std::make_pair(int{kPhaseIdle}, 0)) << "right after arming";
        for (const auto& [phase, progress] : status) {
            EXPECT_NE(phase, c.earlierPhase) << "the earlier job's phase was read";
            EXPECT_NE(progress, c.earlierProgress) << "the earlier job's progress was read";
        }
        if (c.imageMissing) {
            EXPECT_EQ(status.back(), std::make_pair(int{kPhaseIdle}, 0)) << "after the refusal";
        } else {
            EXPECT_EQ(status[1], std::make_pair(int{kPhaseIdle}, 0)) << "at the port's open";
            EXPECT_EQ(status[2], std::make_pair(int{kPhaseSynchronising}, 0));
        }
    }
}

#ifndef _WIN32
// A file that cannot be sent is found before the port is opened: the
// device keeps its flash and its boot program's state. The system's text
// comes first, then the file as it was looked for and why.
// The reasons are the POSIX system's words, and the cases make FIFOs and
// sparse files; the Windows port's reasons are checked with its platform.
enum class Made { kFile, kMissing, kMissingBareName, kFolder, kFifo, kSparse };

struct FileCase {
    const char* name = "";
    Made loaderMade = Made::kFile;
    std::vector<std::uint8_t> loader = {1, 2, 3};
    Made imageMade = Made::kFile;
    std::optional<std::vector<std::uint8_t>> image = {};  // none: the fixture's
    std::string message;
    std::string reason;  // after the file's name
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class FileRefusedBeforeThePort : public UploadJobTest,
                                 public ::testing::WithParamInterface<FileCase> {
  protected:
    void TearDown() override {
        for (const std::string& path : made_) ::unlink(path.c_str());
        UploadJobTest::TearDown();
    }

    std::string Make(Made made, const std::string& name, const std::vector<std::uint8_t>& bytes) {
        switch (made) {
            case Made::kMissing:
                return "/nonexistent/" + name;
            case Made::kMissingBareName:
                return "velstro-no-such-" + name;
            case Made::kFolder:
                return ::testing::TempDir();
            case Made::kFifo: {
                std::string path = ::testing::TempDir() + "/velstro-fifo-" +
                                   std::to_string(::getpid()) + "-" + name;
                EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << "cannot make " << path;
                made_.push_back(path);
                return path;
            }
            case Made::kSparse: {
                // Its size without its bytes: the file is refused before a read.
                std::string path = WriteTempFile(name, bytes);
                EXPECT_EQ(::truncate(path.c_str(), 80'000'000), 0) << "cannot grow " << path;
                made_.push_back(path);
                return path;
            }
            default:
                return WriteTempFile(name, bytes);
        }
    }

  private:
    std::vector<std::string> made_;
};

TEST_P(FileRefusedBeforeThePort, NothingIsSent) {
    const auto& c = GetParam();
    int before = OpenDescriptors();
    loaderPath = Make(c.loaderMade, "refused-loader.bin", c.loader);
    if (c.image || c.imageMade != Made::kFile) {
        imagePath = Make(c.imageMade, "refused-app.bin", c.image.value_or(image));
    }
    const bool aboutLoader =
        c.loaderMade != Made::kFile || c.loader.empty() || c.loader.size() > 32767;
    std::string shown = aboutLoader ? loaderPath : imagePath;
    if (shown.find('/') == std::string::npos) shown = "./" + shown;
    Arm();
    job->Run();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message + "\n" + shown + ": " + c.reason});
    EXPECT_EQ(port, nullptr) << "the port must not even be opened";
    EXPECT_TRUE(line->written.empty());
    EXPECT_EQ(job->Status().phase, kPhaseIdle);
    EXPECT_EQ(OpenDescriptors(), before) << "a file of the job stayed open";
}

const std::string kLoaderOpen = "Loader file : Open error!";
const std::string kImageOpen = "Can not open file : Application Program";

INSTANTIATE_TEST_SUITE_P(
    Files, FileRefusedBeforeThePort,
    ::testing::Values(FileCase{.name = "MissingLoader",
                               .loaderMade = Made::kMissing,
                               .message = kLoaderOpen,
                               .reason = "No such file or directory"},
                      FileCase{.name = "MissingLoaderInTheWorkingDirectory",
                               .loaderMade = Made::kMissingBareName,
                               .message = kLoaderOpen,
                               .reason = "No such file or directory"},
                      FileCase{.name = "FolderAsLoader",
                               .loaderMade = Made::kFolder,
                               .message = kLoaderOpen,
                               .reason = "Is a directory"},
                      FileCase{.name = "FifoAsLoader",
                               .loaderMade = Made::kFifo,
                               .message = kLoaderOpen,
                               .reason = "Not a regular file: a FIFO"},
                      FileCase{.name = "EmptyLoader",
                               .loader = {},
                               .message = "[E-17]  LOADER file size zero !",
                               .reason = "the file is empty"},
                      FileCase{
                          .name = "OversizedLoader",
                          .loader = std::vector<std::uint8_t>(32768, 1),
                          .message = "[E-16]  LOADER file size over !",
                          .reason = "the file is 32,768 bytes; a loader is at most 32,767 bytes"},
                      FileCase{.name = "MissingImage",
                               .imageMade = Made::kMissing,
                               .message = kImageOpen,
                               .reason = "No such file or directory"},
                      FileCase{.name = "FolderAsImage",
                               .imageMade = Made::kFolder,
                               .message = kImageOpen,
                               .reason = "Is a directory"},
                      FileCase{.name = "FifoAsImage",
                               .imageMade = Made::kFifo,
                               .message = kImageOpen,
                               .reason = "Not a regular file: a FIFO"},
                      FileCase{.name = "EmptyImage",
                               .image = std::vector<std::uint8_t>{},
                               .message = kImageOpen,
                               .reason = "the file is empty"},
                      FileCase{.name = "ImageBeyondAnyImageFile",
                               .imageMade = Made::kSparse,
                               .image = std::vector<std::uint8_t>{1},
                               .message = kImageOpen,
                               .reason = "the file is 80,000,000 bytes; an image file is at most "
                                         "67,108,864 bytes"},
                      FileCase{.name = "TextThatIsNoLoadFile",
                               .image = std::vector<std::uint8_t>{';', ' ', 'b', 'y', ' ', 'm', 'a',
                                                                  'k', 'e', '\n'},
                               .message = kImageOpen,
                               .reason = "line 1: not a record"}),
    [](const auto& tc) { return std::string(tc.param.name); });
#endif

TEST_F(UploadJobTest, LargestLoaderPassesTheCheck) {
    loader = PatternBytes(32767, 3);
    loaderPath = WriteTempFile("largest-loader.bin", loader);
    Arm();
    job->Run();
    EXPECT_EQ(device->job().loader, loader);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"UPLOAD  COMPLEATED !"});
}

TEST_F(UploadJobTest, PortOpenErrorEndsTheProgramWithOne) {
    portMissing = true;
    Arm();
    job->Run();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Port Open Error\nNo port was chosen."});
    EXPECT_EQ(endCodes, std::vector<int>{1});
    EXPECT_EQ(job->Status().phase, kPhasePortError);
    EXPECT_TRUE(line->written.empty());
}

// A device whose erase never ends: the job gives up at the time limit,
// before a single frame, and leaves nothing open.
TEST_F(UploadJobTest, EraseThatNeverEndsEndsTheJobWithItsMessage) {
    int before = OpenDescriptors();
    velstro::sim::DeviceConfig silentErase;
    silentErase.silentAt = velstro::sim::StepPoint{velstro::sim::Step::kErase, 0};
    Arm(silentErase);
    job->Run();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Erase Error !!"});
    EXPECT_EQ(device->job().framesReceived, 0) << "no frame may follow an erase that failed";
    EXPECT_GE(clock.Ms(), 10000) << "the job gave up before the limit";
    EXPECT_EQ(line->closeCalls.load(), 1);
    EXPECT_EQ(OpenDescriptors(), before) << "a file of the job stayed open";
}

// Message boxes that stay open until the test closes them all, counted as
// the workers open them.
class HeldBoxes {
  public:
    // On a worker: returns once CloseAll has been called.
    void Show() {
        velstro::platform::MutexLock lock(mutex_);
        ++shown_;
        changed_.NotifyAll();
        while (!closed_) changed_.Wait(mutex_);
    }
    // False when fewer than `count` boxes were shown by the deadline.
    bool WaitForShown(int count, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        velstro::platform::MutexLock lock(mutex_);
        while (shown_ < count) {
            if (!changed_.WaitUntil(mutex_, deadline)) return shown_ >= count;
        }
        return true;
    }
    void CloseAll() {
        {
            velstro::platform::MutexLock lock(mutex_);
            closed_ = true;
        }
        changed_.NotifyAll();
    }
    int shown() {
        velstro::platform::MutexLock lock(mutex_);
        return shown_;
    }

  private:
    velstro::platform::Mutex mutex_;
    velstro::platform::CondVar changed_;
    int shown_ GUARDED_BY(mutex_) = 0;
    bool closed_ GUARDED_BY(mutex_) = false;
};

// A worker held by a message box keeps the engine; the next job waits for it
// instead of running over the same state (its files and its port).
TEST_F(UploadJobTest, NextJobWaitsForTheEarlierWorker) {
    HeldBoxes boxes;
    onMessage = [&](const std::string&) { boxes.Show(); };
    loaderPath = "/nonexistent/h8s_user.bin";
    Arm();
    std::thread first([&] { job->Run(); });
    auto second = MakeJob({loaderPath, imagePath, "COM1"});
    std::thread next;
    const bool firstBox = boxes.WaitForShown(1, std::chrono::seconds(10));
    EXPECT_TRUE(firstBox) << "expected the first job's box, came " << boxes.shown();
    if (firstBox) {
        next = std::thread([&] { second->Run(); });
        // Nothing marks a worker that waits, only one that does not: a
        // second box while the first is open. Give it the time it needs.
        EXPECT_FALSE(boxes.WaitForShown(2, std::chrono::milliseconds(100)))
            << "the second job began while the first still ran";
    }
    boxes.CloseAll();
    first.join();
    if (next.joinable()) next.join();
    EXPECT_EQ(boxes.shown(), 2);
}

}  // namespace
