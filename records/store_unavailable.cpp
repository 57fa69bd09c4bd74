#include "records/record_store.h"

namespace velstro::records {

// The Windows build has neither SQLite nor libpq to link: it says so
// before a job starts, instead of flashing boards it cannot record.
std::unique_ptr<RecordStore> OpenRecordStore(const std::string&, StoreUse, std::string& error) {
    error = "this build of velstro-cli keeps no records (no database support on Windows)";
    return nullptr;
}

}  // namespace velstro::records
