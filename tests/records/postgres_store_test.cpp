#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "records/record_store.h"
#include "tests/records/record_test_rows.h"
#include "tests/records/writer_runs.h"
#include "tests/support/temp_postgres.h"

namespace velstro::test {
namespace {

using records::OpenRecordStore;
using records::StoreUse;

// One temporary server for the suite; each test has a database of its own.
class PostgresStoreTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (TempPostgres::ProgramFolder().empty()) {
            skipReason_ =
                "SKIPPED: no PostgreSQL server programs (initdb, pg_ctl): install Debian's "
                "postgresql package (scripts/install-deps.sh)";
            std::cout << skipReason_ << "\n";
            return;
        }
        server_ = std::make_unique<TempPostgres>();
        if (!server_->Start(startError_)) server_.reset();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        ASSERT_TRUE(server_) << "the temporary server did not start: " << startError_;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string database;
        for (char c : name)
            database += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string error;
        ASSERT_TRUE(server_->CreateDatabase(database, error)) << error;
        address_ = server_->Address(database);
    }

    // Runs SQL on the test's database as another client would; the first
    // value of the result.
    std::string Sql(const std::string& sql) {
        const std::string database = address_.substr(address_.find("///") + 3,
                                                     address_.find('?') - address_.find("///") - 3);
        std::unique_ptr<PGconn, void (*)(PGconn*)> connection(
            PQconnectdb(
                ("host=" + server_->SocketFolder() + " user=velstro dbname=" + database).c_str()),
            PQfinish);
        std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(connection.get(), sql.c_str()),
                                                              PQclear);
        const auto status = PQresultStatus(result.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            ADD_FAILURE() << sql << ": " << PQerrorMessage(connection.get());
            return {};
        }
        return status == PGRES_TUPLES_OK && PQntuples(result.get()) > 0
                   ? PQgetvalue(result.get(), 0, 0)
                   : "";
    }

    std::string address_;
    static inline std::unique_ptr<TempPostgres> server_;
    static inline std::string skipReason_;
    static inline std::string startError_;
};

TEST_F(PostgresStoreTest, EveryFieldComesBackAsWritten) {
    std::string error;
    auto store = OpenRecordStore(address_, StoreUse::kAppend, error);
    ASSERT_TRUE(store) << error;
    const auto cases = RecordCases();
    for (const auto& c : cases) {
        records::JobRecord row = c.record;
        ASSERT_TRUE(store->Append(row, error)) << c.name << ": " << error;
        EXPECT_GT(row.id, 0) << c.name;
    }
    std::vector<records::JobRecord> rows;
    ASSERT_TRUE(store->Read(0, rows, error)) << error;
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ExpectSameRecord(rows[i], cases[i].record);
    }
    EXPECT_EQ(
        Sql("SELECT host IS NULL AND image_size IS NULL AND connect_seconds IS NULL FROM jobs "
            "WHERE id = 2"),
        "t")
        << "not known is NULL in the table";
    ASSERT_TRUE(store->Read(2, rows, error)) << error;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].outcome, cases.back().record.outcome) << "the last rows, oldest first";
}

TEST_F(PostgresStoreTest, ReadingAnEmptyDatabaseCreatesNothing) {
    std::string error;
    EXPECT_FALSE(OpenRecordStore(address_, StoreUse::kRead, error));
    EXPECT_NE(error.find("holds no records yet"), std::string::npos) << error;
    EXPECT_EQ(Sql("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "0");
}

TEST_F(PostgresStoreTest, ANewerLayoutIsRefused) {
    std::string error;
    ASSERT_TRUE(OpenRecordStore(address_, StoreUse::kAppend, error)) << error;
    Sql("UPDATE velstro_schema SET version = 2");
    for (StoreUse use : {StoreUse::kRead, StoreUse::kAppend}) {
        EXPECT_FALSE(OpenRecordStore(address_, use, error));
        EXPECT_NE(error.find("newer layout (version 2, this program knows up to 1)"),
                  std::string::npos)
            << error;
    }
}

TEST_F(PostgresStoreTest, AnotherProgramsJobsTableIsLeftAlone) {
    Sql("CREATE TABLE jobs (name text)");
    std::string error;
    EXPECT_FALSE(OpenRecordStore(address_, StoreUse::kAppend, error));
    EXPECT_NE(error.find("a table jobs of another program"), std::string::npos) << error;
    EXPECT_EQ(Sql("SELECT to_regclass('velstro_schema') IS NULL"), "t");
}

TEST_F(PostgresStoreTest, SixteenWritersAtOnceLoseNoRow) {
    // A fresh database: the sixteen are also sixteen first writers.
    ExpectWritersTogether(address_, 16, 50);
    EXPECT_EQ(Sql("SELECT count(*) FROM jobs"), "800");
    EXPECT_EQ(Sql("SELECT count(*) FROM velstro_schema"), "1") << "the layout is written once";
}

TEST_F(PostgresStoreTest, AKilledWriterLosesOnlyItsOwnRow) {
    ExpectKilledWriterLosesOnlyItsRow(address_);
}

}  // namespace
}  // namespace velstro::test
