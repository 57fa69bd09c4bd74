#include "cmdline/help_layout.h"

#include <vector>

namespace velstro::cmdline {

namespace {

// The text's words, except that a word beginning with "-" stays with the
// one before it: a line that starts with an option would be read as the
// start of an entry by the shell's completion (bash-completion's _parse_help).
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        if (text[start] == ' ') {
            ++start;
            continue;
        }
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        if (word.front() == '-' && !words.empty()) {
            words.back() += " " + std::string(word);
        } else {
            words.emplace_back(word);
        }
        start = end;
    }
    return words;
}

// Greedy filling: `line` already holds `line.size()` columns of the first line.
std::string Fill(std::string line, std::string_view text, std::size_t indent) {
    std::string out;
    const std::string margin(indent, ' ');
    bool lineHasWord = false;
    for (const std::string& word : Words(text)) {
        if (lineHasWord && line.size() + 1 + word.size() > kHelpWidth) {
            out += line + "\n";
            line = margin;
            lineHasWord = false;
        }
        if (lineHasWord) line += ' ';
        line += word;
        lineHasWord = true;
    }
    return out + line + "\n";
}

}  // namespace

std::string HelpEntry(std::string_view tag, std::string_view text, std::size_t column) {
    std::string first = "  " + std::string(tag);
    if (first.size() + 2 > column) {
        // Two blanks at least between tag and text, or the text on a line
        // of its own.
        return first + "\n" + Fill(std::string(column, ' '), text, column);
    }
    first.resize(column, ' ');
    return Fill(first, text, column);
}

std::string HelpParagraph(std::string_view text, std::size_t indent) {
    return Fill(std::string(indent, ' '), text, indent);
}

}  // namespace velstro::cmdline
