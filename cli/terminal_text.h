#pragma once

#include <string>
#include <string_view>

namespace velstro::cli {

// Text as it may go to a person's terminal: a port or file name is outside
// input, and an escape sequence or a carriage return in it would act on the
// terminal instead of being read. Control characters (C0, DEL, and C1 as
// UTF-8) come out as \xNN; line breaks stay when keepNewlines is set.
std::string ShownText(std::string_view text, bool keepNewlines = true);

}  // namespace velstro::cli
