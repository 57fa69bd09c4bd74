#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "records/record_columns.h"
#include "records/record_store.h"
#include "tests/records/record_test_rows.h"
#include "tests/records/writer_runs.h"

namespace velstro::test {
namespace {

namespace fs = std::filesystem;
using records::OpenRecordStore;
using records::StoreUse;

// A folder of its own for each test's database files.
class SqliteStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/velstro-records.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/jobs.db";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs SQL on the file directly, as another program would.
    std::string Sql(const std::string& sql, const std::string& path = "") {
        sqlite3* raw = nullptr;
        sqlite3_open((path.empty() ? path_ : path).c_str(), &raw);
        std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
        std::string out;
        char* message = nullptr;
        auto collect = [](void* text, int columns, char** values, char**) {
            auto& result = *static_cast<std::string*>(text);
            for (int i = 0; i < columns; ++i)
                result += std::string(values[i] ? values[i] : "NULL") + "|";
            return 0;
        };
        if (sqlite3_exec(db.get(), sql.c_str(), collect, &out, &message) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (message ? message : "");
        }
        sqlite3_free(message);
        return out;
    }

    std::string folder_;
    std::string path_;
};

TEST_F(SqliteStoreTest, EveryFieldComesBackAsWritten) {
    std::string error;
    auto store = OpenRecordStore(path_, StoreUse::kAppend, error);
    ASSERT_TRUE(store) << error;
    const auto cases = RecordCases();
    std::int64_t lastId = 0;
    for (const auto& c : cases) {
        records::JobRecord row = c.record;
        ASSERT_TRUE(store->Append(row, error)) << c.name << ": " << error;
        EXPECT_GT(row.id, lastId) << c.name << ": the store gives each row a new, higher id";
        lastId = row.id;
    }
    auto reader = OpenRecordStore(path_, StoreUse::kRead, error);
    ASSERT_TRUE(reader) << error;
    std::vector<records::JobRecord> rows;
    ASSERT_TRUE(reader->Read(0, rows, error)) << error;
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ExpectSameRecord(rows[i], cases[i].record);
    }
    // Not known is NULL in the file, not empty text or -1, for queries.
    EXPECT_EQ(Sql("SELECT host, image_size, connect_seconds FROM jobs WHERE id = 2"),
              "NULL|NULL|NULL|");
}

TEST_F(SqliteStoreTest, ReadsTheLastRowsOldestFirst) {
    std::string error;
    auto store = OpenRecordStore(path_, StoreUse::kAppend, error);
    ASSERT_TRUE(store) << error;
    for (int i = 1; i <= 5; ++i) {
        records::JobRecord row;
        row.outcome = "done";
        row.message = "job " + std::to_string(i);
        ASSERT_TRUE(store->Append(row, error)) << error;
    }
    struct Case {
        std::size_t last;
        std::vector<std::string> messages;
    };
    for (const Case& c :
         {Case{0, {"job 1", "job 2", "job 3", "job 4", "job 5"}}, Case{2, {"job 4", "job 5"}},
          Case{9, {"job 1", "job 2", "job 3", "job 4", "job 5"}}}) {
        std::vector<records::JobRecord> rows;
        ASSERT_TRUE(store->Read(c.last, rows, error)) << error;
        std::vector<std::string> messages;
        for (const auto& row : rows) messages.push_back(row.message);
        EXPECT_EQ(messages, c.messages) << "last " << c.last;
    }
}

TEST_F(SqliteStoreTest, TheFileHasTheDocumentedLayout) {
    std::string error;
    ASSERT_TRUE(OpenRecordStore(path_, StoreUse::kAppend, error)) << error;
    std::string columns;
    for (std::string_view name : records::kJobColumns) columns += std::string(name) + "|";
    EXPECT_EQ(Sql("SELECT name FROM pragma_table_info('jobs') ORDER BY cid"), columns);
    EXPECT_EQ(Sql("PRAGMA user_version"), std::to_string(records::kSchemaVersion) + "|");
    EXPECT_EQ(Sql("PRAGMA journal_mode"), "wal|");
}

TEST_F(SqliteStoreTest, ReadingAMissingFileCreatesNothing) {
    std::string error;
    EXPECT_FALSE(OpenRecordStore(path_, StoreUse::kRead, error));
    EXPECT_NE(error.find("no such database: " + path_), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path_)) << "reading must not create the file";
}

TEST_F(SqliteStoreTest, ANameSqliteWouldReadAsAUriIsAFile) {
    std::error_code ignored;
    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    std::string error;
    EXPECT_TRUE(OpenRecordStore("file:jobs.db?mode=memory", StoreUse::kAppend, error)) << error;
    EXPECT_TRUE(fs::exists(folder_ + "/file:jobs.db?mode=memory")) << "the name is a file's";
    fs::current_path(before);
}

// Databases a store must not take: each is refused with a reason, for
// reading and for writing alike, and left as it was.
TEST_F(SqliteStoreTest, RefusesDatabasesItCannotUse) {
    struct Case {
        const char* name;
        const char* setup;  // SQL run on a fresh file; null: a text file
        StoreUse use;
        const char* why;
    };
    const Case cases[] = {
        {"NewerLayoutRead", "PRAGMA user_version = 2; CREATE TABLE jobs (id INTEGER)",
         StoreUse::kRead, "newer layout (version 2, this program knows up to 1)"},
        {"NewerLayoutAppend", "PRAGMA user_version = 2; CREATE TABLE jobs (id INTEGER)",
         StoreUse::kAppend, "newer layout (version 2, this program knows up to 1)"},
        {"AnotherProgramsAppend", "CREATE TABLE jobs (name TEXT)", StoreUse::kAppend,
         "tables of another program"},
        {"EmptyRead", "PRAGMA user_version = 0", StoreUse::kRead, "holds no records yet"},
        {"TextFileRead", nullptr, StoreUse::kRead, "is not a record database"},
        {"TextFileAppend", nullptr, StoreUse::kAppend, "is not a record database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ + "/" + c.name + ".db";
        if (c.setup) {
            Sql(c.setup, path);
        } else {
            std::FILE* file = std::fopen(path.c_str(), "w");
            std::fputs("station notes\n", file);
            std::fclose(file);
        }
        const auto size = fs::file_size(path);
        std::string error;
        EXPECT_FALSE(OpenRecordStore(path, c.use, error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(fs::file_size(path), size) << "a refused file is left as it was";
    }
}

TEST_F(SqliteStoreTest, SixteenWritersAtOnceLoseNoRow) {
    ExpectWritersTogether(path_, 16, 50);
    EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok|");
    EXPECT_EQ(Sql("SELECT count(*) FROM jobs"), "800|");
}

// Sixteen first writers of a new file: the one that makes the table and the
// fifteen that find it made, again and again, since the moment they meet
// in differs each time.
TEST_F(SqliteStoreTest, FirstWritersOfANewFileAllGetTheirRowIn) {
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectWritersTogether(folder_ + "/new" + std::to_string(round) + ".db", 16, 1);
    }
}

TEST_F(SqliteStoreTest, AKilledWriterLosesOnlyItsOwnRow) {
    ExpectKilledWriterLosesOnlyItsRow(path_);
    EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok|");
}

}  // namespace
}  // namespace velstro::test
