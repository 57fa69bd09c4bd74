/*
 * Lays out the job records that --history reads, as a padded text table, as JSON lines or as CSV.
 * The table builds each cell from a fixed list of column functions, cuts it to the column's limit
 * and pads each column to its widest cell, with the result last and unpadded. JSON and CSV both go
 * through Cells, which flattens a record into optional strings in the order of
 * records::kJobColumns. ReadHistory opens the store for reading and picks JSON over CSV over the
 * table.
 */
#include "cli/history_view.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>

#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "records/record_columns.h"
#include "records/record_store.h"

namespace velstro::cli {

namespace {

using records::JobRecord;

// std::to_chars without a precision writes the shortest text that reads back as the same double,
// so 2.5 gives "2.5" and 3.0 gives "3".
std::string Number(double number) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    return std::string(buffer, end);
}

// A row's cells as text, in the columns' order; nullopt for NULL. Numbers
// are written as numbers; `text` says which cells hold text.
struct RowCells {
    // Parallel to text, one entry per column; nullopt is written as JSON null and as an empty CSV
    // cell.
    std::vector<std::optional<std::string>> cells;
    std::vector<bool> text;
};

// The pushes must follow records::kJobColumns one for one, since both writers name cell i by
// kJobColumns[i]. An empty text field becomes NULL, so in the output it cannot be told from a
// missing one.
RowCells Cells(const JobRecord& r) {
    RowCells row;
    auto text = [&](const std::string& value) {
        row.cells.push_back(value.empty() ? std::nullopt : std::optional(value));
        row.text.push_back(true);
    };
    auto whole = [&](std::optional<std::int64_t> value) {
        row.cells.push_back(value ? std::optional(std::to_string(*value)) : std::nullopt);
        row.text.push_back(false);
    };
    auto seconds = [&](const std::optional<double>& value) {
        row.cells.push_back(value ? std::optional(Number(*value)) : std::nullopt);
        row.text.push_back(false);
    };
    whole(r.id);
    text(r.startedUtc);
    text(r.endedUtc);
    text(r.host);
    text(r.port);
    text(r.stableName);
    text(r.usbSerial);
    text(r.imageName);
    // A negative image size is written as NULL, not as a number.
    whole(r.imageSize < 0 ? std::nullopt : std::optional(r.imageSize));
    text(r.imageFormat);
    text(r.imageSha256);
    text(r.loaderName);
    text(r.loaderSha256);
    text(r.outcome);
    whole(r.exitStatus);
    text(r.message);
    text(r.reason);
    seconds(r.connectSeconds);
    seconds(r.loaderSeconds);
    seconds(r.eraseSeconds);
    seconds(r.uploadSeconds);
    return row;
}

// Only text cells get the apostrophe, so a number such as an exit status of -1 stays a number. The
// apostrophe goes in before the quoting test, so =1,2 comes out as "'=1,2", and inner quotes are
// doubled: a"b,c becomes "a""b,c".
std::string CsvCell(const std::string& cell, bool isText) {
    std::string value = cell;
    if (isText && !value.empty() &&
        std::string_view("=+-@\t\r").find(value[0]) != std::string_view::npos) {
        value.insert(0, 1, '\'');
    }
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Characters, not bytes: a name in UTF-8 takes as many columns as it has
// characters (wide East Asian characters aside).
std::size_t Width(std::string_view text) {
    // Counts every byte except UTF-8 continuation bytes (10xxxxxx), so "é", two bytes, has a width
    // of 1.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// At most `width` characters; a cut is marked with '~' in the last.
std::string Fit(const std::string& text, std::size_t width) {
    // A text that fits is returned whole. Otherwise the loop stops at the start byte of character
    // number `width`, keeping width-1 whole characters, and the '~' fills the last: "abcdef" at 4
    // gives "abc~".
    if (Width(text) <= width) return text;
    std::string out;
    std::size_t characters = 0;
    for (char c : text) {
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (starts && ++characters == width) break;
        out += c;
    }
    return out + "~";
}

std::string Padded(const std::string& text, std::size_t width) {
    // The min keeps the subtraction from wrapping when a text is wider than width; such a text
    // gets no padding.
    return text + std::string(width - std::min(width, Width(text)), ' ');
}

std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : text;
}

}  // namespace

std::string HistoryText(const std::vector<JobRecord>& rows) {
    // With no rows the table gives a sentence, while the JSON and CSV writers give no rows at all.
    if (rows.empty()) return "No jobs recorded.\n";
    struct Column {
        const char* title;
        std::size_t limit;  // the widest it may grow
        std::function<std::string(const JobRecord&)> cell;
    };
    const std::vector<Column> columns = {
        {"ID", 10, [](const JobRecord& r) { return std::to_string(r.id); }},
        {"ENDED (UTC)", 19,
         [](const JobRecord& r) {
             // The end time is cut to 19 characters and a 'T' after the ten-character date part
             // becomes a space.
             std::string ended = r.endedUtc.substr(0, 19);
             if (ended.size() > 10 && ended[10] == 'T') ended[10] = ' ';
             return OrDash(ended);
         }},
        {"PORT", 14, [](const JobRecord& r) { return OrDash(r.port); }},
        {"USB SERIAL", 12, [](const JobRecord& r) { return OrDash(r.usbSerial); }},
        {"IMAGE", 16, [](const JobRecord& r) { return OrDash(BaseName(r.imageName)); }},
        {"SHA-256", 8, [](const JobRecord& r) { return OrDash(r.imageSha256.substr(0, 8)); }},
    };
    // The result goes last, whole: the message is what a person reads on.
    auto result = [](const JobRecord& r) {
        // Only a "done" outcome with exit status 0 shows as the bare word; anything else shows the
        // outcome, its status in brackets and the message, as in "failed (3): ...".
        if (r.outcome == "done" && r.exitStatus == 0) return std::string("done");
        std::string text = OrDash(r.outcome) + " (" + std::to_string(r.exitStatus) + ")";
        if (!r.message.empty()) text += ": " + r.message;
        return text;
    };
    std::vector<std::vector<std::string>> cells;
    std::vector<std::size_t> widths;
    // A column is never narrower than its title, and beyond that only as wide as its widest fitted
    // cell.
    for (const Column& column : columns) widths.push_back(Width(column.title));
    for (const JobRecord& row : rows) {
        std::vector<std::string> line;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // ShownText runs before Fit, so the cut and the measured width apply to what is
            // printed.
            line.push_back(Fit(ShownText(columns[i].cell(row), false), columns[i].limit));
            widths[i] = std::max(widths[i], Width(line.back()));
        }
        line.push_back(ShownText(result(row), false));
        cells.push_back(std::move(line));
    }
    auto lineOf = [&](const std::vector<std::string>& line) {
        std::string text;
        for (std::size_t i = 0; i < columns.size(); ++i) text += Padded(line[i], widths[i]) + "  ";
        return TrimmedRight(text + line.back()) + "\n";
    };
    std::vector<std::string> header;
    for (const Column& column : columns) header.emplace_back(column.title);
    header.emplace_back("RESULT");
    std::string out = lineOf(header);
    for (const auto& line : cells) out += lineOf(line);
    return out;
}

std::string HistoryJson(const std::vector<JobRecord>& rows) {
    std::string out;
    for (const JobRecord& record : rows) {
        const RowCells row = Cells(record);
        std::string line = "{";
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (i > 0) line += ",";
            line += JsonString(records::kJobColumns[i]) + ":";
            if (!row.cells[i]) {
                line += "null";
            } else {
                line += row.text[i] ? JsonString(*row.cells[i]) : *row.cells[i];
            }
        }
        out += line + "}\n";
    }
    return out;
}

// The header row is written even when there are no rows, and every row, header included, ends with
// CRLF.
std::string HistoryCsv(const std::vector<JobRecord>& rows) {
    std::string out;
    for (std::size_t i = 0; i < records::kJobColumns.size(); ++i) {
        out += (i > 0 ? "," : "") + std::string(records::kJobColumns[i]);
    }
    out += "\r\n";
    for (const JobRecord& record : rows) {
        const RowCells row = Cells(record);
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (i > 0) out += ",";
            // A NULL cell stays empty between its commas.
            if (row.cells[i]) out += CsvCell(*row.cells[i], row.text[i]);
        }
        out += "\r\n";
    }
    return out;
}

bool ReadHistory(const CliOptions& options, std::string& text, std::string& error) {
    std::string why;
    auto store = records::OpenRecordStore(options.historyTarget, records::StoreUse::kRead, why);
    std::vector<JobRecord> rows;
    // A store that fails to open and one whose Read fails give the same message, with the store's
    // own text in why.
    if (!store || !store->Read(options.historyLast, rows, why)) {
        error = "cannot read the records: " + why;
        return false;
    }
    text = options.json ? HistoryJson(rows) : options.csv ? HistoryCsv(rows) : HistoryText(rows);
    return true;
}

}  // namespace velstro::cli
