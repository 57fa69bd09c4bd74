// The row a job leaves: what it holds for a job that completed and one that
// failed, a store that refuses the row, and the store's name as shown.
#include "cli/job_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "loadfile/digests.h"

namespace velstro::cli {
namespace {

using namespace std::chrono_literals;

// Keeps the rows it is given, or refuses them with a reason.
class FakeStore final : public records::RecordStore {
  public:
    struct Shared {
        std::vector<records::JobRecord> rows;
        std::string refusal;  // non-empty: Append fails with it
    };
    explicit FakeStore(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    bool Append(records::JobRecord& record, std::string& error) override {
        if (!shared_->refusal.empty()) {
            error = shared_->refusal;
            return false;
        }
        record.id = static_cast<std::int64_t>(shared_->rows.size()) + 1;
        shared_->rows.push_back(record);
        return true;
    }
    bool Read(std::size_t, std::vector<records::JobRecord>&, std::string&) override { return true; }

  private:
    std::shared_ptr<Shared> shared_;
};

class Recorder : public ::testing::Test {
  protected:
    JobRecorder Make() { return JobRecorder(std::make_unique<FakeStore>(shared), request, start); }
    engine::JobFiles Files() const {
        engine::JobFiles files;
        files.loader = std::vector<std::uint8_t>(4002, 0x5A);
        files.image = std::vector<std::uint8_t>(loadfile::kFlashSize, 0xFF);
        files.image[0] = 0x00;
        files.imageFileSize = 40960;
        files.imageFormat = loadfile::Format::kSrec;
        return files;
    }

    std::shared_ptr<FakeStore::Shared> shared = std::make_shared<FakeStore::Shared>();
    engine::JobRequest request{"h8s_user.bin", "app.mot", "/dev/ttyUSB0", loadfile::Format::kAuto};
    JobRecorder::Clock::time_point start = JobRecorder::Clock::now();
};

TEST_F(Recorder, CompletedJobsRowHoldsFilesOutcomeAndEachPhasesDuration) {
    JobRecorder recorder = Make();
    // A job's phases in their true order: 2, 3, 5, 6, 4, 7, 9.
    const std::pair<int, std::chrono::milliseconds> phases[] = {
        {2, 10ms}, {3, 510ms}, {5, 520ms}, {6, 2520ms}, {4, 2530ms}, {7, 6530ms}, {9, 76530ms}};
    for (auto [phase, at] : phases) recorder.Phase(phase, start + at);
    recorder.Message("UPLOAD  COMPLEATED !", "");
    recorder.Files(Files());
    std::string error;
    ASSERT_TRUE(recorder.Finish(JobResult{.exitStatus = 0, .outcome = "done"}, error)) << error;

    ASSERT_EQ(shared->rows.size(), 1u);
    const records::JobRecord& row = shared->rows.front();
    EXPECT_EQ(row.port, "/dev/ttyUSB0");
    EXPECT_EQ(row.imageName, "app.mot");
    EXPECT_EQ(row.loaderName, "h8s_user.bin");
    EXPECT_EQ(row.imageSize, 40960);
    EXPECT_EQ(row.imageFormat, "srec");
    EXPECT_EQ(row.imageSha256, loadfile::Sha256Hex(Files().image));
    EXPECT_EQ(row.loaderSha256, loadfile::Sha256Hex(Files().loader));
    EXPECT_EQ(row.outcome, "done");
    EXPECT_EQ(row.exitStatus, 0);
    EXPECT_EQ(row.message, "UPLOAD  COMPLEATED !");
    ASSERT_TRUE(row.connectSeconds && row.loaderSeconds && row.eraseSeconds && row.uploadSeconds);
    EXPECT_DOUBLE_EQ(*row.connectSeconds, 0.5);
    EXPECT_DOUBLE_EQ(*row.loaderSeconds, 2.0);
    EXPECT_DOUBLE_EQ(*row.eraseSeconds, 4.0);
    EXPECT_DOUBLE_EQ(*row.uploadSeconds, 70.0);
    EXPECT_EQ(row.startedUtc.size(), std::string("2026-12-18T02:16:42.123Z").size())
        << row.startedUtc;
    EXPECT_LE(row.startedUtc, row.endedUtc);
}

TEST_F(Recorder, FailedJobsRowHasItsMessageReasonAndNoDurationOfPhasesNotReached) {
    JobRecorder recorder = Make();
    recorder.Phase(2, start + 10ms);
    recorder.Phase(3, start + 300ms);
    recorder.Phase(5, start + 310ms);
    recorder.Message("Erase Error !!", "the device said 0x22");
    std::string error;
    ASSERT_TRUE(recorder.Finish(JobResult{}, error)) << error;

    const records::JobRecord& row = shared->rows.at(0);
    EXPECT_EQ(row.outcome, "failed");
    EXPECT_EQ(row.exitStatus, 3);
    EXPECT_EQ(row.message, "Erase Error !!");
    EXPECT_EQ(row.reason, "the device said 0x22");
    EXPECT_TRUE(row.connectSeconds.has_value());
    EXPECT_FALSE(row.loaderSeconds.has_value()) << "the loader never reached its end";
    EXPECT_FALSE(row.eraseSeconds.has_value());
    EXPECT_FALSE(row.uploadSeconds.has_value());
    // Files never read: nothing of them is told.
    EXPECT_EQ(row.imageSize, -1);
    EXPECT_EQ(row.imageSha256, "");
}

TEST_F(Recorder, RowTheStoreRefusesIsReportedWithItsReason) {
    shared->refusal = "database is locked";
    JobRecorder recorder = Make();
    std::string error;
    EXPECT_FALSE(recorder.Finish(JobResult{.exitStatus = 0, .outcome = "done"}, error));
    EXPECT_EQ(error, "database is locked");
}

TEST(UtcText, IsIso8601WithMillisecondsInUtc) {
    // 2026-12-18T02:16:42.123Z
    const std::chrono::system_clock::time_point when{std::chrono::milliseconds(1797560202123)};
    EXPECT_EQ(UtcText(when), "2026-12-18T02:16:42.123Z");
}

TEST(ShownRecordTarget, NeverShowsAPassword) {
    const struct {
        std::string target;
        std::string shown;
    } cases[] = {
        {"/var/lib/station/jobs.db", "/var/lib/station/jobs.db"},
        {"postgresql://line@db.plant/jobs", "postgresql://line@db.plant/jobs"},
        {"postgresql://line:s3cret@db.plant/jobs", "postgresql://line:***@db.plant/jobs"},
        {"postgres://line:s3cret@db.plant:5432/jobs?sslmode=require",
         "postgres://line:***@db.plant:5432/jobs?sslmode=require"},
        {"postgresql:///jobs?user=line&password=s3cret&host=/run/pg",
         "postgresql:///jobs?user=line&password=***&host=/run/pg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownRecordTarget(c.target), c.shown) << c.target;
        EXPECT_EQ(
            UnreachableStoreText(ShownRecordTarget(c.target), "refused", false).find("s3cret"),
            std::string::npos);
    }
}

}  // namespace
}  // namespace velstro::cli
