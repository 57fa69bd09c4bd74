#pragma once

#include <string>
#include <vector>

namespace velstro::cli {

// The program's arguments in UTF-8, as every text inside the program. POSIX
// hands them over as bytes, which go on unchanged; on Windows they are read
// in UTF-16 from the system, since main's char** holds them in the ANSI
// code page, which cannot hold every name.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace velstro::cli
