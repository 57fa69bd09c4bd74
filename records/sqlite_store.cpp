#include "records/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "records/record_columns.h"
#include "records/record_fields.h"

namespace velstro::records {

namespace {

// How long a writer waits for the others before its row counts as not
// written: far beyond the few milliseconds a row takes, short enough that a
// station whose database hangs says so.
constexpr int kBusyMilliseconds = 10000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS jobs ("
    " id INTEGER PRIMARY KEY,"
    " started_utc TEXT, ended_utc TEXT, host TEXT, port TEXT, stable_name TEXT,"
    " usb_serial TEXT, image_name TEXT, image_size INTEGER, image_format TEXT,"
    " image_sha256 TEXT, loader_name TEXT, loader_sha256 TEXT,"
    " outcome TEXT NOT NULL, exit_status INTEGER NOT NULL, message TEXT, reason TEXT,"
    " connect_seconds REAL, loader_seconds REAL, erase_seconds REAL, upload_seconds REAL);"
    "CREATE INDEX IF NOT EXISTS jobs_image_sha256 ON jobs (image_sha256);";

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

bool IsBusy(int code) {
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// Runs `step` again while the database is busy in a way SQLite's own busy
// handler does not wait out (a WAL being recovered, a lock taken while the
// journal mode changes), up to the same limit, after a short random pause
// so that the waiting writers do not all come back at once.
template <typename Step>
int WithRetry(Step step) {
    thread_local std::minstd_rand random(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
    for (;;) {
        const int code = step();
        if (!IsBusy(code) || std::chrono::steady_clock::now() >= deadline) return code;
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 20));
    }
}

int Execute(sqlite3* db, const char* sql) {
    return WithRetry([&] { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); });
}

Statement Prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    return Statement(raw);
}

// A name SQLite would read as a URI ("file:...") or as a database in memory
// (":memory:") is a file in the current folder here, as for any program.
std::string FileName(const std::string& path) {
    if (path.starts_with("file:") || path.starts_with(":")) return "./" + path;
    return path;
}

enum class Layout { kCurrent, kEmpty };

// What the file holds: our table at our version, or nothing yet. Anything
// else (a newer layout, another program's tables, no database at all) is
// refused before anything is written into it.
bool ReadLayout(sqlite3* db, const std::string& path, Layout& layout, std::string& error) {
    // Both from one statement, and so from one moment: read apart, another
    // writer's new table could fall between them and pass for a stranger's.
    Statement statement = Prepare(db,
                                  "SELECT (SELECT user_version FROM pragma_user_version), (SELECT "
                                  "count(*) FROM sqlite_master)");
    if (!statement || WithRetry([&] { return sqlite3_step(statement.get()); }) != SQLITE_ROW) {
        error = path + " is not a record database: " + sqlite3_errmsg(db);
        return false;
    }
    const std::int64_t version = sqlite3_column_int64(statement.get(), 0);
    const std::int64_t tables = sqlite3_column_int64(statement.get(), 1);
    if (version > kSchemaVersion) {
        error = path + " holds records of a newer layout (version " + std::to_string(version) +
                ", this program knows up to " + std::to_string(kSchemaVersion) +
                "): use a newer velstro-cli";
        return false;
    }
    if (version == kSchemaVersion) {
        layout = Layout::kCurrent;
        return true;
    }
    if (tables > 0) {
        error = path + " is not a record database: it holds tables of another program";
        return false;
    }
    layout = Layout::kEmpty;
    return true;
}

// Makes the file ready for rows: WAL, and the table when the file is new.
// The table is made inside a write transaction, looking again there, so
// that two first writers do not both make it.
bool PrepareForRows(sqlite3* db, const std::string& path, std::string& error) {
    Layout layout{};
    if (!ReadLayout(db, path, layout, error)) return false;
    // WAL: readers never block the writer, and a writer killed mid-row
    // leaves only frames that were never committed, which the next opener
    // drops. The mode is kept in the file, so this changes it once.
    Statement mode = Prepare(db, "PRAGMA journal_mode=WAL");
    if (!mode || WithRetry([&] { return sqlite3_step(mode.get()); }) != SQLITE_ROW) {
        error = "cannot use the database " + path + ": " + sqlite3_errmsg(db);
        return false;
    }
    mode.reset();
    if (layout == Layout::kCurrent) return true;
    if (Execute(db, "BEGIN IMMEDIATE") != SQLITE_OK) {
        error = "cannot use the database " + path + ": " + sqlite3_errmsg(db);
        return false;
    }
    bool ready = ReadLayout(db, path, layout, error);
    if (ready && layout == Layout::kEmpty) {
        ready =
            sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str(),
                         nullptr, nullptr, nullptr) == SQLITE_OK &&
            Execute(db, "COMMIT") == SQLITE_OK;
        if (!ready) error = "cannot create the jobs table in " + path + ": " + sqlite3_errmsg(db);
    } else if (ready) {
        ready = Execute(db, "COMMIT") == SQLITE_OK;
    }
    if (!ready) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ready;
}

void Bind(sqlite3_stmt* statement, int index, const Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell)) {
        sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                          SQLITE_TRANSIENT);
    } else if (const auto* whole = std::get_if<std::int64_t>(&cell)) {
        sqlite3_bind_int64(statement, index, *whole);
    } else if (const auto* real = std::get_if<double>(&cell)) {
        sqlite3_bind_double(statement, index, *real);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

Cell ColumnCell(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return std::int64_t{sqlite3_column_int64(statement, column)};
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_TEXT: {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return std::string(text,
                               static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        }
        case SQLITE_NULL:
            return std::monostate{};
        default:  // a BLOB: no column of ours holds one
            return std::string();
    }
}

}  // namespace

SqliteStore::~SqliteStore() {
    sqlite3_close_v2(db_);
}

bool SqliteStore::Append(JobRecord& record, std::string& error) {
    const std::string insert = "INSERT INTO jobs (" + std::string(kJobInsertColumnList) +
                               ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    Statement statement = Prepare(db_, insert);
    if (!statement) {
        error = std::string("cannot write the job's row: ") + sqlite3_errmsg(db_);
        return false;
    }
    const std::vector<Cell> cells = InsertCells(record);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        Bind(statement.get(), static_cast<int>(i + 1), cells[i]);
    }
    // IMMEDIATE takes the write lock at once: a transaction that would
    // first read and then find another writer ahead could not wait for it.
    if (Execute(db_, "BEGIN IMMEDIATE") != SQLITE_OK) {
        error = std::string("cannot write the job's row: ") + sqlite3_errmsg(db_);
        return false;
    }
    bool written = sqlite3_step(statement.get()) == SQLITE_DONE;
    if (written) {
        const std::int64_t id = sqlite3_last_insert_rowid(db_);
        if (beforeCommit_) beforeCommit_();
        written = Execute(db_, "COMMIT") == SQLITE_OK;
        if (written) record.id = id;
    }
    if (!written) {
        error = std::string("cannot write the job's row: ") + sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return written;
}

bool SqliteStore::Read(std::size_t last, std::vector<JobRecord>& rows, std::string& error) {
    const std::string columns(kJobColumnList);
    const std::string query = "SELECT " + columns + " FROM (SELECT " + columns +
                              " FROM jobs ORDER BY id DESC LIMIT ?) ORDER BY id";
    Statement statement = Prepare(db_, query);
    if (!statement) {
        error = std::string("cannot read the jobs: ") + sqlite3_errmsg(db_);
        return false;
    }
    // LIMIT -1: every row.
    sqlite3_bind_int64(statement.get(), 1, last == 0 ? -1 : static_cast<std::int64_t>(last));
    rows.clear();
    std::vector<Cell> cells(kJobColumns.size());
    for (;;) {
        const int code = WithRetry([&] { return sqlite3_step(statement.get()); });
        if (code == SQLITE_DONE) return true;
        if (code != SQLITE_ROW) {
            error = std::string("cannot read the jobs: ") + sqlite3_errmsg(db_);
            return false;
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            cells[i] = ColumnCell(statement.get(), static_cast<int>(i));
        }
        JobRecord record;
        if (!RecordFromCells(cells, record, error)) return false;
        rows.push_back(std::move(record));
    }
}

std::unique_ptr<SqliteStore> OpenSqliteStore(const std::string& path, StoreUse use,
                                             std::string& error) {
    const std::string fileName = FileName(path);
    if (use == StoreUse::kRead) {
        struct stat info {};
        if (::stat(fileName.c_str(), &info) != 0) {
            error = errno == ENOENT ? "no such database: " + path
                                    : "cannot read " + path + ": " + std::strerror(errno);
            return nullptr;
        }
    }
    const int flags = (use == StoreUse::kRead ? SQLITE_OPEN_READONLY
                                              : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(fileName.c_str(), &raw, flags, nullptr);
    Database db(raw);
    if (opened != SQLITE_OK) {
        error = "cannot open the database " + path + ": " +
                (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(opened));
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), kBusyMilliseconds);
    if (use == StoreUse::kRead) {
        Layout layout{};
        if (!ReadLayout(db.get(), path, layout, error)) return nullptr;
        if (layout == Layout::kEmpty) {
            error = path + " holds no records yet";
            return nullptr;
        }
    } else if (!PrepareForRows(db.get(), path, error)) {
        return nullptr;
    }
    return std::make_unique<SqliteStore>(db.release());
}

}  // namespace velstro::records
