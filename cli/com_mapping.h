#pragma once

#include <string>

#include "platform/port_names.h"

namespace velstro::cli {

// Where one COM name leads, as --list-ports shows it in text and in JSON.
struct ComMapping {
    std::string name;
    platform::ComAlias alias;
    std::string path;  // what a job opens; empty for a stale alias
    bool present = false;
};

ComMapping MapCom(int n);

// "COM3  -> /run/user/1000/velstro/ports/COM3 (alias of /dev/pts/4)"
std::string ComLine(const ComMapping& m);

// "built-in", "alias" or "stale".
const char* StateName(platform::ComAlias::State state);

}  // namespace velstro::cli
