#pragma once

#include <string>

#include "platform/port_names.h"

namespace velstro::cli {

// "COM3  -> /run/user/1000/velstro/ports/COM3 (alias of /dev/pts/4)": where
// one COM name leads, as --list-ports shows it.
std::string ComLine(const platform::ComNameInfo& com);

// "built-in", "alias" or "stale", as --list-ports --json names the source.
const char* SourceName(platform::ComNameInfo::Source source);

}  // namespace velstro::cli
