#pragma once

#include <string>

namespace velstro::test {

// A PostgreSQL server of its own for a test or a benchmark: a cluster made
// with initdb in a temporary folder, listening only on a Unix socket in that
// folder, run by an unprivileged user (nobody, when this process is root:
// the server refuses to run as root). Stopped at once (pg_ctl stop -m
// immediate) and removed when the object goes, on every path.
class TempPostgres {
  public:
    TempPostgres() = default;
    ~TempPostgres();
    TempPostgres(const TempPostgres&) = delete;
    TempPostgres& operator=(const TempPostgres&) = delete;

    // The folder holding initdb and pg_ctl (Debian keeps them under
    // /usr/lib/postgresql/<version>/bin), or empty when they are not installed.
    static std::string ProgramFolder();

    // Makes the cluster and starts the server. False, with why in error.
    bool Start(std::string& error);

    // Creates an empty database; false, with why in error.
    bool CreateDatabase(const std::string& name, std::string& error);

    // The address velstro-cli takes for a database of this server.
    std::string Address(const std::string& database = "postgres") const;

    // The folder of the server's socket.
    const std::string& SocketFolder() const { return folder_; }

  private:
    std::string folder_;
    bool running_ = false;
};

}  // namespace velstro::test
