#include "tests/records/writer_runs.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "records/record_store.h"
#include "tests/support/child_process.h"

namespace velstro::test {

namespace {

using namespace std::chrono_literals;

std::unique_ptr<ChildProcess> StartWriter(const std::string& target, int rows,
                                          const std::string& tag, bool hold = false) {
    std::vector<std::string> args = {target, std::to_string(rows), tag};
    if (hold) args.emplace_back("--hold");
    return std::make_unique<ChildProcess>(VELSTRO_RECORD_WRITER, args);
}

void ExpectEndsWell(ChildProcess& writer, const std::string& tag) {
    EXPECT_EQ(writer.Wait(120s), 0) << "writer " << tag << " failed: " << writer.err();
}

// How many rows each port (the writer's tag) has, checking that no writer's
// row is there twice.
std::map<std::string, int> RowsPerWriter(const std::string& target) {
    std::string error;
    auto store = records::OpenRecordStore(target, records::StoreUse::kRead, error);
    std::vector<records::JobRecord> rows;
    if (!store || !store->Read(0, rows, error)) {
        ADD_FAILURE() << "cannot read the rows back: " << error;
        return {};
    }
    std::map<std::string, int> counts;
    std::set<std::pair<std::string, std::string>> seen;
    std::set<std::int64_t> ids;
    for (const auto& row : rows) {
        EXPECT_TRUE(seen.emplace(row.port, row.message).second)
            << row.port << " " << row.message << " is there twice";
        EXPECT_TRUE(ids.insert(row.id).second) << "id " << row.id << " is given twice";
        ++counts[row.port];
    }
    return counts;
}

}  // namespace

void ExpectWritersTogether(const std::string& target, int writers, int rows) {
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int i = 0; i < writers; ++i) {
        children.push_back(StartWriter(target, rows, "writer-" + std::to_string(i)));
    }
    for (int i = 0; i < writers; ++i) ExpectEndsWell(*children[i], "writer-" + std::to_string(i));
    const auto counts = RowsPerWriter(target);
    EXPECT_EQ(counts.size(), static_cast<std::size_t>(writers)) << "writers with rows";
    for (const auto& [tag, count] : counts) EXPECT_EQ(count, rows) << "rows of " << tag;
}

void ExpectKilledWriterLosesOnlyItsRow(const std::string& target) {
    auto before = StartWriter(target, 10, "before");
    ExpectEndsWell(*before, "before");

    auto killed = StartWriter(target, 1, "killed", true);
    std::string line;
    ASSERT_TRUE(killed->WaitForStdoutLine(line, 60s))
        << "the writer to be killed never reached its commit: " << killed->err();
    ASSERT_EQ(line, "ready");
    // Writers that come while the transaction is open: they wait for its
    // lock (SQLite) or go past it (PostgreSQL), and must all get through.
    std::vector<std::unique_ptr<ChildProcess>> during;
    for (int i = 0; i < 4; ++i)
        during.push_back(StartWriter(target, 20, "during-" + std::to_string(i)));
    killed->Signal(SIGKILL);
    EXPECT_EQ(killed->Wait(30s), 128 + SIGKILL);
    for (int i = 0; i < 4; ++i) ExpectEndsWell(*during[i], "during-" + std::to_string(i));

    auto after = StartWriter(target, 5, "after");
    ExpectEndsWell(*after, "after");
    const std::map<std::string, int> expected = {{"before", 10},   {"during-0", 20},
                                                 {"during-1", 20}, {"during-2", 20},
                                                 {"during-3", 20}, {"after", 5}};
    EXPECT_EQ(RowsPerWriter(target), expected)
        << "the killed writer's row must be the only one lost";
}

}  // namespace velstro::test
