// Stands in for the stores until they are built in: every store is out of
// reach, so a job with --record ends before its port and one with
// --record-optional goes on with a warning.
#include "records/record_store.h"

namespace velstro::records {

std::unique_ptr<RecordStore> OpenRecordStore(const std::string& target, StoreUse /*use*/,
                                             std::string& error) {
    error = "cannot open " + target + ": this build keeps no records";
    return nullptr;
}

}  // namespace velstro::records
