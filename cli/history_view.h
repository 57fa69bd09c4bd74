#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "records/job_record.h"

namespace velstro::cli {

// --history: the rows of a record database, oldest first.

// For a person: one line per job under a header, the long fields cut to fit
// a terminal, every text shown safely (ShownText).
std::string HistoryText(const std::vector<records::JobRecord>& rows);

// One JSON object per row and line, members named as the table's columns,
// null where the database holds NULL.
std::string HistoryJson(const std::vector<records::JobRecord>& rows);

// CSV (RFC 4180: CRLF, quotes where needed) with the columns' names in a
// header row. A text cell that a spreadsheet would take for a formula
// (beginning with = + - @, a tab or a carriage return) gets a leading ' so
// that opening the file never runs what a port or file name holds.
std::string HistoryCsv(const std::vector<records::JobRecord>& rows);

// Reads the rows options.historyTarget holds and lays them out as asked.
// False, with why in error, when the database cannot be read; nothing is
// created or changed in it.
bool ReadHistory(const CliOptions& options, std::string& text, std::string& error);

}  // namespace velstro::cli
