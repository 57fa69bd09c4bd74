#pragma once

#include <string>
#include <string_view>

namespace velstro::cli {

// The text without the blanks at its end ("Uploading  : " -> "Uploading  :").
std::string TrimmedRight(std::string_view text);

// A number as a person writes it: "1", "2.5", "86400" (printf's %g).
std::string ShortNumber(double number);

// The last part of a path, after its last '/' or '\': what a person calls a
// program or a port by.
std::string BaseName(std::string_view path);

}  // namespace velstro::cli
