/*
 * Fills a new database file under /tmp with the rows from RecordCases, then runs the built
 * velstro-cli once per case. Each run is checked for its exit status and a fragment of its
 * standard output and error. The store is opened in its own block, so it is destroyed before any
 * child reads the file. The cases expect 0 on success, 2 for bad arguments and 3 for a database
 * that cannot be read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "records/record_store.h"
#include "tests/records/record_test_rows.h"
#include "tests/support/child_process.h"

namespace velstro::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// velstro-cli --history as a user runs it: the status, and what each stream
// holds.
TEST(HistoryCommand, PrintsTheRowsOrSaysWhyNot) {
    char pattern[] = "/tmp/velstro-history.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string db = folder + "/jobs.db";
    {
        std::string error;
        auto store = records::OpenRecordStore(db, records::StoreUse::kAppend, error);
        ASSERT_TRUE(store) << error;
        for (const auto& c : RecordCases()) {
            // Append is given a copy, which leaves the shared case rows as they are.
            records::JobRecord row = c.record;
            ASSERT_TRUE(store->Append(row, error)) << error;
        }
    }
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* out;  // a piece of standard output
        const char* err;  // a piece of standard error
    };
    // An empty out or err fragment always matches, since finding an empty string returns 0.
    const Case cases[] = {
        {"Text", {"--history", db}, 0, "failed (3): [E-91]  Port connection lost !", ""},
        {"LastAsJson",
         {"--history=" + db, "--last=1", "--json"},
         0,
         "{\"id\":4,\"started_utc\":null",
         ""},
        {"Csv", {"--history", db, "--csv"}, 0, "id,started_utc,ended_utc,host,port", ""},
        {"MissingFile",
         {"--history", folder + "/none.db"},
         3,
         "",
         "cannot read the records: no such database"},
        {"BadCount", {"--history", db, "--last", "0"}, 2, "", "--last needs a number of rows"},
        {"JsonAndCsv", {"--history", db, "--json", "--csv"}, 2, "", "cannot be used together"},
        {"Password", {"--history", "postgres://station:pw@db/records"}, 2, "", "PGPASSWORD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess cli(VELSTRO_CLI_PATH, c.args);
        // Wait returns the exit status and gives up after 60 seconds; standard error is printed
        // when the status differs.
        EXPECT_EQ(cli.Wait(60s), c.status) << cli.err();
        EXPECT_NE(cli.out().find(c.out), std::string::npos) << cli.out();
        EXPECT_NE(cli.err().find(c.err), std::string::npos) << cli.err();
    }
    // Reading a missing path must not create it; this check runs after every case, so it also
    // covers the MissingFile run.
    EXPECT_FALSE(fs::exists(folder + "/none.db")) << "--history created the file it was to read";
    fs::remove_all(folder);
}

}  // namespace
}  // namespace velstro::test
