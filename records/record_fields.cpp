/*
 * Turns a JobRecord into one list of cells and back, the list both stores bind and read. Writing
 * turns each unknown value into NULL; reading takes NULL or the column's own type and turns NULL
 * back into the record's unknown value, so a row comes back as it was written. Each reader returns
 * false on a cell of another type, and RecordFromCells stops at the first such cell.
 */
#include "records/record_fields.h"

#include "records/record_columns.h"

namespace velstro::records {

namespace {

Cell Text(const std::string& text) {
    // An empty text and an unknown one are both stored as NULL and both read back empty.
    if (text.empty()) return std::monostate{};
    return text;
}

Cell Seconds(const std::optional<double>& seconds) {
    if (!seconds) return std::monostate{};
    return *seconds;
}

bool ReadText(const Cell& cell, std::string& out) {
    if (std::holds_alternative<std::monostate>(cell)) {
        out.clear();
        return true;
    }
    if (const auto* text = std::get_if<std::string>(&cell)) {
        out = *text;
        return true;
    }
    return false;
}

// whenNull is what a NULL stands for: -1 for image_size (never read), 0 for id and exit status.
bool ReadWhole(const Cell& cell, std::int64_t whenNull, std::int64_t& out) {
    if (std::holds_alternative<std::monostate>(cell)) {
        out = whenNull;
        return true;
    }
    if (const auto* number = std::get_if<std::int64_t>(&cell)) {
        out = *number;
        return true;
    }
    return false;
}

bool ReadSeconds(const Cell& cell, std::optional<double>& out) {
    if (std::holds_alternative<std::monostate>(cell)) {
        out.reset();
        return true;
    }
    if (const auto* real = std::get_if<double>(&cell)) {
        out = *real;
        return true;
    }
    // A whole number of seconds in a REAL column reads back as an integer.
    if (const auto* whole = std::get_if<std::int64_t>(&cell)) {
        out = static_cast<double>(*whole);
        return true;
    }
    return false;
}

}  // namespace

// The order must match kJobInsertColumnList, since a store binds the cells to the placeholders by
// position.
std::vector<Cell> InsertCells(const JobRecord& r) {
    return {
        Text(r.startedUtc),
        Text(r.endedUtc),
        Text(r.host),
        Text(r.port),
        Text(r.stableName),
        Text(r.usbSerial),
        Text(r.imageName),
        r.imageSize < 0 ? Cell{} : Cell{r.imageSize},
        Text(r.imageFormat),
        Text(r.imageSha256),
        Text(r.loaderName),
        Text(r.loaderSha256),
        // Never NULL: a row always says how its job ended.
        Cell{r.outcome},
        Cell{std::int64_t{r.exitStatus}},
        Text(r.message),
        Text(r.reason),
        Seconds(r.connectSeconds),
        Seconds(r.loaderSeconds),
        Seconds(r.eraseSeconds),
        Seconds(r.uploadSeconds),
    };
}

bool RecordFromCells(const std::vector<Cell>& c, JobRecord& r, std::string& error) {
    // A query over another column list gives a count other than 21 and is refused before any field
    // is read.
    if (c.size() != kJobColumns.size()) {
        error = "the jobs table has " + std::to_string(c.size()) + " columns, not " +
                std::to_string(kJobColumns.size());
        return false;
    }
    std::int64_t exitStatus = 0;
    // i advances inside the && chain, which runs left to right and stops at the first false read,
    // so i is left on the failing column: a text in exit_status stops it at 14, and the error
    // names exit_status.
    std::size_t i = 0;
    // Each read in column order; the first that fails names its column.
    const bool good = ReadWhole(c[i], 0, r.id) && ReadText(c[++i], r.startedUtc) &&
                      ReadText(c[++i], r.endedUtc) && ReadText(c[++i], r.host) &&
                      ReadText(c[++i], r.port) && ReadText(c[++i], r.stableName) &&
                      ReadText(c[++i], r.usbSerial) && ReadText(c[++i], r.imageName) &&
                      ReadWhole(c[++i], -1, r.imageSize) && ReadText(c[++i], r.imageFormat) &&
                      ReadText(c[++i], r.imageSha256) && ReadText(c[++i], r.loaderName) &&
                      ReadText(c[++i], r.loaderSha256) && ReadText(c[++i], r.outcome) &&
                      ReadWhole(c[++i], 0, exitStatus) && ReadText(c[++i], r.message) &&
                      ReadText(c[++i], r.reason) && ReadSeconds(c[++i], r.connectSeconds) &&
                      ReadSeconds(c[++i], r.loaderSeconds) && ReadSeconds(c[++i], r.eraseSeconds) &&
                      ReadSeconds(c[++i], r.uploadSeconds);
    if (!good) {
        error = "the column " + std::string(kJobColumns[i]) + " holds a value of another type";
        return false;
    }
    // Cells hold only 64-bit whole numbers, so the narrowing to int comes last, once every column
    // has read.
    r.exitStatus = static_cast<int>(exitStatus);
    return true;
}

}  // namespace velstro::records
