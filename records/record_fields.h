#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "records/job_record.h"

namespace velstro::records {

// One cell of a row: NULL, text, a whole number or a real number. Both
// stores write and read a JobRecord through this list, so that which field
// goes to which column is written once.
using Cell = std::variant<std::monostate, std::string, std::int64_t, double>;

// The record's fields without its id, in the order of kJobInsertColumnList:
// empty text, an image size of -1 and a duration not measured become NULL.
std::vector<Cell> InsertCells(const JobRecord& record);

// A record from the cells of kJobColumnList (id first), NULL read back as
// empty text, -1 or no duration. False, with the column in error, when a
// cell is of a type the column cannot hold.
bool RecordFromCells(const std::vector<Cell>& cells, JobRecord& record, std::string& error);

}  // namespace velstro::records
