#pragma once

#include <functional>
#include <memory>
#include <string>

#include "records/record_store.h"

struct pg_conn;

namespace velstro::records {

// The jobs table in a PostgreSQL database: one connection, each row one
// transaction of its own. One object is used by one thread at a time.
class PostgresStore final : public RecordStore {
  public:
    explicit PostgresStore(pg_conn* connection) : connection_(connection) {}
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    bool Append(JobRecord& record, std::string& error) override;
    bool Read(std::size_t last, std::vector<JobRecord>& rows, std::string& error) override;

    // Runs after the row is inserted and before the commit: the tests end a
    // writer there, in the middle of its transaction.
    void SetBeforeCommit(std::function<void()> hook) { beforeCommit_ = std::move(hook); }

  private:
    pg_conn* connection_;
    std::function<void()> beforeCommit_;
};

// What OpenRecordStore does for a "postgresql://" or "postgres://" address.
std::unique_ptr<PostgresStore> OpenPostgresStore(const std::string& address, StoreUse use,
                                                 std::string& error);

}  // namespace velstro::records
