#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velstro::cmdline {

// The widest line a --help prints: it fits an 80-column terminal.
inline constexpr std::size_t kHelpWidth = 79;
// Where an option's text starts in a --help's table of options.
inline constexpr std::size_t kOptionTextColumn = 26;

// One entry of a --help table: TAG indented by two, TEXT wrapped within
// kHelpWidth from `column` on, ending in a line break. Every line of TEXT
// starts at the same column (on the next line when TAG reaches it), which is
// how help2man tells the entry's continuation from the next paragraph.
std::string HelpEntry(std::string_view tag, std::string_view text,
                      std::size_t column = kOptionTextColumn);

// TEXT wrapped within kHelpWidth, every line indented by `indent`, ending in
// a line break.
std::string HelpParagraph(std::string_view text, std::size_t indent = 0);

}  // namespace velstro::cmdline
