#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velstro::loadfile {

// The lines of a text, numbered from 1. A line ends at LF or at the end of
// the text; a CR just before that is part of the line end, so CRLF and LF
// files read alike.
class TextLines {
  public:
    explicit TextLines(std::span<const std::uint8_t> text)
        : text_(reinterpret_cast<const char*>(text.data()), text.size()) {}

    // Moves to the next line; false when there is none.
    bool Next() {
        if (pos_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', pos_);
        std::size_t next = end == std::string_view::npos ? text_.size() : end + 1;
        if (end == std::string_view::npos) end = text_.size();
        line_ = text_.substr(pos_, end - pos_);
        if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
        pos_ = next;
        ++number_;
        return true;
    }

    std::string_view text() const { return line_; }
    std::size_t number() const { return number_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::string_view line_;
    std::size_t number_ = 0;
};

// A line of nothing but blanks says nothing; readers pass over it as over an
// empty one.
inline bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace velstro::loadfile
