// Appends rows to a record store as a job process would, for the tests and
// the benchmark of many writers at once.
//   record_writer TARGET COUNT TAG [--hold]
// Row i has port TAG and message "row i". With --hold, the first row's
// transaction stays open after its insert: "ready" goes to standard output
// and the program waits to be killed.
// Status: 0 every row written, 1 the store cannot be opened, 2 a row failed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/postgres_address.h"
#include "records/postgres_store.h"
#include "records/sqlite_store.h"

namespace {

using velstro::records::JobRecord;

JobRecord Row(const std::string& tag, int index) {
    JobRecord r;
    r.startedUtc = "2026-12-18T02:16:00.000Z";
    r.endedUtc = "2026-12-18T02:17:13.250Z";
    r.host = "station-1";
    r.port = tag;
    r.stableName = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_" + tag + "-if00-port0";
    r.usbSerial = tag;
    r.imageName = "app.mot";
    r.imageSize = 262144;
    r.imageFormat = "srec";
    r.imageSha256 = std::string(64, 'a');
    r.loaderName = "h8s_user.bin";
    r.loaderSha256 = std::string(64, 'b');
    r.outcome = "done";
    r.exitStatus = 0;
    r.message = "row " + std::to_string(index);
    r.connectSeconds = 0.5;
    r.loaderSeconds = 1.25;
    r.eraseSeconds = 3.0;
    r.uploadSeconds = 68.5;
    return r;
}

[[noreturn]] void HoldUntilKilled() {
    if (::write(STDOUT_FILENO, "ready\n", 6) != 6) std::_Exit(3);
    for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velstro::records;
    if (argc < 4) {
        std::fprintf(stderr, "usage: record_writer TARGET COUNT TAG [--hold]\n");
        return 2;
    }
    const std::string target = argv[1];
    const int count = std::atoi(argv[2]);
    const std::string tag = argv[3];
    const bool hold = argc > 4 && std::string(argv[4]) == "--hold";
    std::string error;
    std::unique_ptr<RecordStore> store;
    if (IsPostgresAddress(target)) {
        auto postgres = OpenPostgresStore(target, StoreUse::kAppend, error);
        if (postgres && hold) postgres->SetBeforeCommit(HoldUntilKilled);
        store = std::move(postgres);
    } else {
        auto sqlite = OpenSqliteStore(target, StoreUse::kAppend, error);
        if (sqlite && hold) sqlite->SetBeforeCommit(HoldUntilKilled);
        store = std::move(sqlite);
    }
    if (!store) {
        std::fprintf(stderr, "record_writer: %s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        JobRecord row = Row(tag, i);
        if (!store->Append(row, error)) {
            std::fprintf(stderr, "record_writer: row %d: %s\n", i, error.c_str());
            return 2;
        }
    }
    return 0;
}
