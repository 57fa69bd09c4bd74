/*
 * Starts a throwaway PostgreSQL server for tests. Start finds the newest installed initdb and
 * pg_ctl and makes a private temporary folder. It then creates a cluster with trust login for the
 * user velstro and starts the server listening only on a socket in that folder. CreateDatabase and
 * Address reach the server through that folder; the destructor stops it at once and removes the
 * folder. Run as root, each server program goes through setpriv as nobody, and the folder is
 * handed to nobody first.
 */
#include "tests/support/temp_postgres.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/support/child_process.h"

namespace velstro::test {

namespace {

constexpr const char* kUser = "velstro";

// The command, as the server's own user when this process is root.
std::vector<std::string> AsServerUser(std::vector<std::string> command) {
    // Not root: the command runs as it is.
    if (::geteuid() != 0) return command;
    std::vector<std::string> wrapped = {"--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

// Runs a server program; false with its output in error when it fails.
bool RunServerProgram(const std::string& folder, const std::vector<std::string>& command,
                      std::string& error) {
    const bool root = ::geteuid() == 0;
    // As root, setpriv is the program and the command's path rides in its arguments; otherwise the
    // command's first element is the program and is dropped from the arguments.
    const std::string program = root ? "/usr/bin/setpriv" : command.front();
    std::vector<std::string> args = AsServerUser(command);
    if (!root) args.erase(args.begin());
    // A fixed locale and time zone; every other variable is inherited.
    ChildProcess child(program, args, folder, {}, {{"LC_ALL", "C"}, {"PGTZ", "UTC"}});
    // A server program still running after 120 s is killed, and its -1 is reported like any
    // failing status.
    const int status = child.Wait(std::chrono::seconds(120));
    if (status == 0) return true;
    error = command.front() + " ended with status " + std::to_string(status) + ": " + child.err() +
            child.out();
    return false;
}

}  // namespace

std::string TempPostgres::ProgramFolder() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    std::string best;
    int bestVersion = -1;
    // A missing /usr/lib/postgresql gives no entries, and the result is empty.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        const fs::path bin = entry.path() / "bin";
        if (!fs::exists(bin / "initdb", ignored) || !fs::exists(bin / "pg_ctl", ignored)) continue;
        // A folder named "16" gives 16; a name with no leading digits gives 0.
        const int version = std::atoi(entry.path().filename().c_str());
        // Strictly greater: among equal versions the first one seen is kept.
        if (version > bestVersion) {
            bestVersion = version;
            best = bin.string();
        }
    }
    return best;
}

bool TempPostgres::Start(std::string& error) {
    const std::string bin = ProgramFolder();
    if (bin.empty()) {
        error = "initdb and pg_ctl are not installed (Debian's postgresql package)";
        return false;
    }
    // mkdtemp fills in the X's in place, so pattern then holds the folder's name.
    char pattern[] = "/tmp/velstro-pg.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        error = "cannot make a temporary folder";
        return false;
    }
    folder_ = pattern;
    // The server runs as nobody, so it must own the folder to create its data there.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr || ::chown(folder_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            error = "cannot give the temporary folder to the user nobody";
            return false;
        }
    }
    const std::string data = folder_ + "/data";
    // Trust login means the connections need no password; --no-sync skips flushing the new cluster
    // to disk.
    if (!RunServerProgram(folder_,
                          {bin + "/initdb", "-D", data, "-U", kUser, "-A", "trust", "-E", "UTF8",
                           "--locale=C", "--no-sync", "--no-instructions"},
                          error)) {
        return false;
    }
    // No TCP port: only the socket in the folder, which no other test shares.
    running_ =
        RunServerProgram(folder_,
                         {bin + "/pg_ctl", "-D", data, "-l", folder_ + "/server.log", "-w", "-t",
                          "60", "-o", "-k " + folder_ + " -c listen_addresses=''", "start"},
                         error);
    return running_;
}

bool TempPostgres::CreateDatabase(const std::string& name, std::string& error) {
    // PQfinish runs on every return path; a failed connect still yields a connection whose error
    // text is read.
    std::unique_ptr<PGconn, void (*)(PGconn*)> connection(
        PQconnectdb(("host=" + folder_ + " user=" + kUser + " dbname=postgres").c_str()), PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        error = PQerrorMessage(connection.get());
        return false;
    }
    // The name is the test's own: a plain word.
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(
        PQexec(connection.get(), ("CREATE DATABASE " + name).c_str()), PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        error = PQerrorMessage(connection.get());
        return false;
    }
    return true;
}

std::string TempPostgres::Address(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + folder_ + "&user=" + kUser;
}

TempPostgres::~TempPostgres() {
    if (folder_.empty()) return;
    // Stopped only after a successful start; immediate mode stops without a clean shutdown.
    if (running_) {
        std::string ignored;
        RunServerProgram(
            folder_,
            {ProgramFolder() + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"},
            ignored);
    }
    std::error_code ignored;
    // Removal errors are ignored.
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace velstro::test
