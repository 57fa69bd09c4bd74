// What keeping a record costs: rows per second when 16 job processes write
// at once, and the time of one Append for a writer alone; for a SQLite file
// and, where the server's programs are installed, a temporary PostgreSQL
// server on a Unix socket.
//   record_bench [FOLDER]   (the SQLite files go to FOLDER, default: .)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "records/record_store.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_postgres.h"

namespace {

using namespace std::chrono_literals;
using velstro::bench::Clock;
using velstro::bench::Median;
using velstro::bench::Seconds;

constexpr int kWriters = 16;
constexpr int kRowsEach = 200;
constexpr int kLoneRows = 300;
constexpr int kRuns = 3;

// Rows per second of kWriters processes started together, from the first
// start to the last end (the processes' start and open included).
double RowsPerSecond(const std::string& target) {
    const auto start = Clock::now();
    std::vector<std::unique_ptr<velstro::test::ChildProcess>> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.push_back(std::make_unique<velstro::test::ChildProcess>(
            VELSTRO_RECORD_WRITER,
            std::vector<std::string>{target, std::to_string(kRowsEach), "w" + std::to_string(i)}));
    }
    for (auto& writer : writers) {
        if (writer->Wait(600s) != 0) {
            std::fprintf(stderr, "a writer failed: %s\n", writer->err().c_str());
            return 0;
        }
    }
    return kWriters * kRowsEach / Seconds(Clock::now() - start);
}

// The median time of one Append, in milliseconds, for a writer alone.
double AppendMilliseconds(const std::string& target) {
    std::string error;
    auto store =
        velstro::records::OpenRecordStore(target, velstro::records::StoreUse::kAppend, error);
    if (!store) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 0;
    }
    std::vector<double> times;
    for (int i = 0; i < kLoneRows; ++i) {
        velstro::records::JobRecord row;
        row.startedUtc = "2026-12-18T02:16:00.000Z";
        row.endedUtc = "2026-12-18T02:17:13.250Z";
        row.port = "/dev/ttyUSB0";
        row.imageSha256 = std::string(64, 'a');
        row.outcome = "done";
        row.exitStatus = 0;
        row.message = "UPLOAD  COMPLEATED !";
        row.uploadSeconds = 68.5;
        const auto start = Clock::now();
        if (!store->Append(row, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 0;
        }
        times.push_back(Seconds(Clock::now() - start) * 1000);
    }
    return Median(times);
}

void Measure(const char* name, const std::function<std::string(int)>& freshTarget) {
    std::vector<double> rates;
    for (int run = 0; run < kRuns; ++run) rates.push_back(RowsPerSecond(freshTarget(run)));
    std::vector<double> appends;
    for (int run = 0; run < kRuns; ++run)
        appends.push_back(AppendMilliseconds(freshTarget(kRuns + run)));
    std::printf("%-10s %d processes x %d rows: %.0f rows/s (median of %d; runs %.0f, %.0f, %.0f)\n",
                name, kWriters, kRowsEach, Median(rates), kRuns, rates[0], rates[1], rates[2]);
    std::printf(
        "%-10s one writer alone: %.3f ms per Append (median of %d rows; runs %.3f, %.3f, %.3f)\n",
        name, Median(appends), kLoneRows, appends[0], appends[1], appends[2]);
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : ".") / "record_bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    Measure("SQLite",
            [&](int run) { return (folder / ("run" + std::to_string(run) + ".db")).string(); });
    fs::remove_all(folder);

    if (velstro::test::TempPostgres::ProgramFolder().empty()) {
        std::printf("PostgreSQL: not measured (initdb and pg_ctl are not installed)\n");
        return 0;
    }
    velstro::test::TempPostgres server;
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "the temporary PostgreSQL server did not start: %s\n", error.c_str());
        return 1;
    }
    Measure("PostgreSQL", [&](int run) {
        const std::string name = "run" + std::to_string(run);
        std::string why;
        if (!server.CreateDatabase(name, why)) std::fprintf(stderr, "%s\n", why.c_str());
        return server.Address(name);
    });
    return 0;
}
