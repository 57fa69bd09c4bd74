#pragma once

#include <string>
#include <string_view>

namespace velstro::cli {

// Text as it may go to a person's terminal: a port or file name is outside
// input, and an escape sequence or a carriage return in it would act on the
// terminal instead of being read. Control characters (C0, DEL, and C1 as
// UTF-8) come out as \xNN; line breaks stay when keepNewlines is set.
std::string ShownText(std::string_view text, bool keepNewlines = true);

// The text without the blanks at its end ("Uploading  : " -> "Uploading  :").
std::string TrimmedRight(std::string_view text);

// A number as a person writes it: "1", "2.5", "86400" (printf's %g).
std::string ShortNumber(double number);

// The last part of a path, after its last '/' or '\': what a person calls a
// program or a port by.
std::string BaseName(std::string_view path);

}  // namespace velstro::cli
