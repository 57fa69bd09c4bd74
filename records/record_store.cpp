#include "records/record_store.h"

#include "records/postgres_address.h"
#include "records/postgres_store.h"
#include "records/sqlite_store.h"

namespace velstro::records {

std::unique_ptr<RecordStore> OpenRecordStore(const std::string& target, StoreUse use,
                                             std::string& error) {
    if (target.empty()) {
        error = "no database is named";
        return nullptr;
    }
    if (IsPostgresAddress(target)) return OpenPostgresStore(target, use, error);
    return OpenSqliteStore(target, use, error);
}

}  // namespace velstro::records
