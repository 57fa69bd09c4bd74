#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/adapter_watch.h"

namespace velstro::cli {

// Whether text matches the glob pattern as fnmatch without flags does, on
// every system alike: '*' any run of characters ('/' too), '?' any one,
// "[a-z0-9]" and "[!...]" one of a set or not of it, '\' takes the next
// character as it is. A set left open matches a '[' of its own.
bool GlobMatches(std::string_view pattern, std::string_view text);

// The adapter is one of the station's: with no pattern every USB adapter,
// else one whose node or a stable name matches a pattern.
bool AdapterChosen(const std::vector<std::string>& patterns, const platform::AdapterEvent& adapter);

}  // namespace velstro::cli
