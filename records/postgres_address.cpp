/*
 * Tells PostgreSQL addresses from other targets and refuses any address that carries a password,
 * looking in two places in turn: the user part of the authority, then each query parameter, whose
 * name is decoded and lower-cased as libpq reads it before it is compared against "password" and
 * "sslpassword".
 */
#include "records/postgres_address.h"

#include <cctype>

namespace velstro::records {

namespace {

constexpr std::string_view kPasswordAdvice =
    "put the password in ~/.pgpass (or the file PGPASSFILE names) or in PGPASSWORD instead: "
    "the command line is visible to every user of this machine";

// A URI's %XX escapes decoded and letters lower-cased: how libpq reads a
// parameter's name.
std::string DecodedName(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a % followed by two hex digits is decoded: "%50assword" reads as "password", while
        // a lone "%" or "%5" is kept as written.
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool IsPostgresAddress(std::string_view target) {
    return target.starts_with("postgresql://") || target.starts_with("postgres://");
}

std::string PostgresAddressRefusal(std::string_view address) {
    const std::size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string_view::npos) return {};
    const std::string_view rest = address.substr(schemeEnd + 3);
    // user:password@host — the authority ends at the path or the query.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?"));
    // The last @ ends the user part, so "user:secret@host" is refused while "user@host:5432"
    // passes, its colon lying after the @.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos &&
        authority.substr(0, at).find(':') != std::string_view::npos) {
        return "the database address holds a password; " + std::string(kPasswordAdvice);
    }
    const std::size_t query = rest.find('?');
    if (query == std::string_view::npos) return {};
    std::string_view parameters = rest.substr(query + 1);
    while (!parameters.empty()) {
        const std::size_t amp = parameters.find('&');
        const std::string_view parameter = parameters.substr(0, amp);
        // A parameter without = is all name; an empty one, as between "&&", gives an empty name
        // that never matches.
        const std::string name = DecodedName(parameter.substr(0, parameter.find('=')));
        if (name == "password" || name == "sslpassword") {
            return "the database address holds a " + name + "; " + std::string(kPasswordAdvice);
        }
        if (amp == std::string_view::npos) break;
        parameters.remove_prefix(amp + 1);
    }
    return {};
}

}  // namespace velstro::records
