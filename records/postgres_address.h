#pragma once

#include <string>
#include <string_view>

namespace velstro::records {

// True for the addresses the PostgreSQL store takes: "postgresql://..." and
// "postgres://...".
bool IsPostgresAddress(std::string_view target);

// Why an address must not be used, or empty. A password in the address would
// be on the command line, which every user of the machine can read (ps, /proc);
// the refusal says where a password goes instead and never repeats it.
std::string PostgresAddressRefusal(std::string_view address);

}  // namespace velstro::records
