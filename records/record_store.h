#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "records/job_record.h"

namespace velstro::records {

// Where a station keeps its jobs: a SQLite file, or a PostgreSQL database
// named by a "postgresql://" or "postgres://" address.
class RecordStore {
  public:
    virtual ~RecordStore() = default;

    // Appends one row in one transaction of its own, so that a writer that
    // dies loses at most its own row. False, with why in error, when the row
    // could not be written.
    virtual bool Append(JobRecord& record, std::string& error) = 0;

    // The last `last` rows (all when 0), oldest first.
    virtual bool Read(std::size_t last, std::vector<JobRecord>& rows, std::string& error) = 0;
};

enum class StoreUse {
    kAppend,  // a job will write: a missing file is created with the table
    kRead,    // --history: a missing file is an error, nothing is created
};

// Opens the store and makes sure it can be used as asked (reachable, the
// table in place, its layout known), before any port is opened. nullptr,
// with why in error in the system's words, when it cannot; a password is
// never part of that text.
std::unique_ptr<RecordStore> OpenRecordStore(const std::string& target, StoreUse use,
                                             std::string& error);

}  // namespace velstro::records
