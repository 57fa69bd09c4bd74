// --record against the simulated device: each job's row with what it sent
// and how it ended; a store out of reach ends the job before its port,
// unless --record-optional.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_job.h"
#include "loadfile/digests.h"
#include "records/record_store.h"
#include "tests/e2e/cli_fixture.h"

namespace {

using namespace std::chrono_literals;
using velstro::records::JobRecord;
using velstro::records::RecordStore;

// Keeps the rows the job appends, for the job run in this process.
class FakeStore final : public RecordStore {
  public:
    // rows_ refers to the fixture's vector, so appended rows outlive every store the job creates,
    // and the vector must outlive each store.
    FakeStore(std::vector<JobRecord>& rows, bool refuses) : rows_(rows), refuses_(refuses) {}
    bool Append(JobRecord& record, std::string& error) override {
        // When refuses is set, every Append fails with an error text; this is how a store that
        // cannot write is simulated.
        if (refuses_) {
            error = "disk I/O error";
            return false;
        }
        rows_.push_back(record);
        return true;
    }
    // Read reports success and reads nothing, since these tests only check what Append receives.
    bool Read(std::size_t, std::vector<JobRecord>&, std::string&) override { return true; }

  private:
    std::vector<JobRecord>& rows_;
    bool refuses_;
};

// A folder that cannot be made: no store can be created in it.
const std::string kUnreachable = "/nonexistent-velstro-folder/jobs.db";

class CliRecord : public velstro::test::CliFixture {
  protected:
    // The job run in this process, its rows going to the fake store.
    int RunRecorded(const std::string& onPort, bool optional = false) {
        // The factory ignores its arguments and returns a new FakeStore bound to rows and to
        // refuses as it is at that call. recordTarget is a placeholder name the factory never
        // reads.
        velstro::cli::CliOptions options;
        options.port = onPort;
        // ports is set as well as port, with the single port as its only entry.
        options.ports = {onPort};
        options.image = imagePath;
        options.loader = loaderPath;
        options.quiet = true;
        options.recordTarget = "fake";
        options.recordOptional = optional;
        return velstro::cli::RunUploadJob(options, [this](const std::string&, std::string&) {
            return std::make_unique<FakeStore>(rows, refuses);
        });
    }

    std::vector<JobRecord> rows;
    // refuses is read each time a store is made, so it must be set before RunRecorded.
    bool refuses = false;
};

TEST_F(CliRecord, CompletedJobsRowHoldsWhatWasSentAndEachPhasesDuration) {
    StartDevice();
    ASSERT_EQ(RunRecorded(port), 0);
    ASSERT_TRUE(EndedJob().completed());
    ASSERT_EQ(rows.size(), 1u);
    const JobRecord& row = rows.front();
    EXPECT_EQ(row.outcome, "done");
    EXPECT_EQ(row.exitStatus, 0);
    EXPECT_EQ(row.port, port);
    // imageSha256 is compared with the hash of ExpectedFlash, while imageSize is compared with the
    // raw image's size.
    EXPECT_EQ(row.imageSha256, velstro::loadfile::Sha256Hex(ExpectedFlash()));
    EXPECT_EQ(row.loaderSha256, velstro::loadfile::Sha256Hex(loader));
    EXPECT_EQ(row.imageSize, static_cast<std::int64_t>(image.size()));
    EXPECT_EQ(row.imageFormat, "bin");
    EXPECT_EQ(row.message, "UPLOAD  COMPLEATED !");
    EXPECT_FALSE(row.host.empty());
    // Each phase duration is optional; all four must be present for a completed job, and the
    // upload duration must be above zero.
    EXPECT_TRUE(row.connectSeconds && row.loaderSeconds && row.eraseSeconds && row.uploadSeconds)
        << "every phase was reached and ended";
    EXPECT_GT(row.uploadSeconds.value_or(0), 0);
    EXPECT_LT(row.startedUtc, row.endedUtc);
    EXPECT_TRUE(row.stableName.empty() && row.usbSerial.empty()) << "a pseudo-terminal has none";
}

TEST_F(CliRecord, PortErrorsRowTellsOutcomeAndMessage) {
    StartDevice();
    ASSERT_EQ(RunRecorded("/dev/nonexistent-velstro-port"), 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].outcome, "port-error");
    EXPECT_EQ(rows[0].exitStatus, 1);
    EXPECT_EQ(rows[0].message, "Port Open Error");
    EXPECT_NE(rows[0].reason, "");
    EXPECT_EQ(rows[0].imageSha256, velstro::loadfile::Sha256Hex(ExpectedFlash()))
        << "the files were read before the port";
    // The port never opened, so there is no connect duration.
    EXPECT_FALSE(rows[0].connectSeconds.has_value());
}

// A flashed board whose row is lost stops the line, unless --record-optional.
TEST_F(CliRecord, RowThatCannotBeWrittenFailsTheJobUnlessOptional) {
    // Every store now refuses its row: the first run must end with status 3 even though the flash
    // succeeded, and the second run, made optional, must end with 0.
    refuses = true;
    StartDevice();
    EXPECT_EQ(RunRecorded(port), 3);
    EXPECT_TRUE(EndedJob().completed()) << "the device was flashed all the same";
    EXPECT_EQ(RunRecorded(port, true), 0);
}

TEST_F(CliRecord, RecordFileThatIsAnInputIsRefusedBeforeAnythingOpens) {
    StartDevice();
    // Status 2 means an option was refused before the job began.
    EXPECT_EQ(RunCli(Job({"--record", imagePath})), 2) << err;
    EXPECT_NE(err.find("is the image"), std::string::npos) << err;
    EXPECT_EQ(device->currentJob().bytesReceived, 0u);
}

TEST_F(CliRecord, UnreachableStoreEndsTheJobBeforeItsPort) {
    StartDevice();
    EXPECT_EQ(RunCli(Job({"--record", kUnreachable})), 3) << err;
    EXPECT_NE(err.find("Cannot record the job in " + kUnreachable), std::string::npos) << err;
    EXPECT_TRUE(device->jobs().empty() && device->currentJob().bytesReceived == 0)
        << "nothing may reach the device";
    // Many ports: the program reaches the store before any job starts.
    EXPECT_EQ(RunCli(Job({"--port", "/dev/null", "--record", kUnreachable})), 3) << err;
    // bytesReceived is still 0 after both runs, so neither run opened the device's port.
    EXPECT_EQ(device->currentJob().bytesReceived, 0u) << "no job may have started";
}

TEST_F(CliRecord, OptionalRecordLetsTheJobRunWithAWarning) {
    StartDevice();
    // The same unreachable store with --record-optional gives status 0 and only a warning on
    // standard error.
    EXPECT_EQ(RunCli(Job({"--record", kUnreachable, "--record-optional"})), 0) << err;
    EXPECT_TRUE(EndedJob().completed());
    EXPECT_NE(err.find("the job goes on without its record"), std::string::npos) << err;
}

// The program's own store: the row is there to be read back.
TEST_F(CliRecord, ProgramsRowCanBeReadBack) {
    // The process id in the file name keeps concurrent test processes apart.
    const std::string db = (std::filesystem::temp_directory_path() /
                            ("velstro-record-" + std::to_string(::getpid()) + ".db"))
                               .string();
    std::string error;
    if (!velstro::records::OpenRecordStore(db, velstro::records::StoreUse::kAppend, error)) {
        GTEST_SKIP() << "this build has no record store: " << error;
    }
    StartDevice();
    EXPECT_EQ(RunCli(Job({"--record", db})), 0) << err;
    std::vector<JobRecord> read;
    auto store = velstro::records::OpenRecordStore(db, velstro::records::StoreUse::kRead, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Read(0, read, error)) << error;
    // The file is removed before the count and field checks, so a failure there leaves no file
    // behind.
    std::filesystem::remove(db);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].outcome, "done");
    EXPECT_EQ(read[0].imageSha256, velstro::loadfile::Sha256Hex(ExpectedFlash()));
    EXPECT_TRUE(read[0].uploadSeconds.has_value());
}

}  // namespace
