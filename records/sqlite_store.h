#pragma once

#include <functional>
#include <memory>
#include <string>

#include "records/record_store.h"

struct sqlite3;

namespace velstro::records {

// The jobs table in a SQLite file, in WAL mode so that readers never wait
// for a writer, and writers from many processes take turns: each row is one
// BEGIN IMMEDIATE ... COMMIT, waiting up to 10 s for the others.
// One object is used by one thread at a time.
class SqliteStore final : public RecordStore {
  public:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool Append(JobRecord& record, std::string& error) override;
    bool Read(std::size_t last, std::vector<JobRecord>& rows, std::string& error) override;

    // Runs after the row is inserted and before the commit: the tests end a
    // writer there, in the middle of its transaction.
    void SetBeforeCommit(std::function<void()> hook) { beforeCommit_ = std::move(hook); }

  private:
    sqlite3* db_;
    std::function<void()> beforeCommit_;
};

// What OpenRecordStore does for a file.
std::unique_ptr<SqliteStore> OpenSqliteStore(const std::string& path, StoreUse use,
                                             std::string& error);

}  // namespace velstro::records
