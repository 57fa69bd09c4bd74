/*
 * A small terminal emulator for tests. Feed sorts the bytes it receives: escape sequences go to
 * Escape, CR and LF move the cursor, and other bytes go to Put. Put wraps at the last column and
 * marks the row it leaves as wrapped. LineFeed scrolls the top row into the history once the
 * cursor is on the bottom row. Resize rejoins wrapped rows into whole lines and splits them again
 * at the new width, keeping the cursor on the same character.
 */
#include "tests/cli/screen_model.h"

#include <algorithm>
#include <cstdlib>

namespace velstro::test {

ScreenModel::ScreenModel(int columns, int rows)
    : columns_(columns), rows_(rows), screen_(static_cast<std::size_t>(rows)) {}

void ScreenModel::Feed(std::string_view bytes) {
    for (char c : bytes) {
        if (inEscape_) {
            escape_ += c;
            // A '[' right after ESC opens the sequence. It falls inside the final-byte range, so
            // it must be skipped here or it would end the sequence.
            if (escape_.size() == 1 && c == '[') continue;
            if (c >= '@' && c <= '~') {
                // escape_ holds '[', any digits and the final byte. For "ESC[3A" it holds "[3A"
                // and count is 3. For "ESC[K" it holds only "[K" and count is 0.
                int count = escape_.size() > 2 ? std::atoi(escape_.c_str() + 1) : 0;
                Escape(c, count);
                inEscape_ = false;
                escape_.clear();
            }
            continue;
        }
        if (c == '\033') {
            inEscape_ = true;
        } else if (c == '\r') {
            x_ = 0;
        } else if (c == '\n') {
            // LF also returns to column 0.
            x_ = 0;  // the tty's own CR before the LF
            LineFeed();
        } else {
            Put(c);
        }
    }
}

void ScreenModel::Put(char c) {
    // Wrapping waits for the next character. After the last column is written the cursor sits at
    // columns_, so a CR or an escape that comes next acts without first moving to a new row.
    if (x_ >= columns_) {
        screen_[static_cast<std::size_t>(y_)].wrapped = true;
        x_ = 0;
        LineFeed();
    }
    std::string& text = screen_[static_cast<std::size_t>(y_)].text;
    // Pads with spaces when the cursor stands past the row's text, for example after ESC[K cut it
    // short.
    if (text.size() <= static_cast<std::size_t>(x_))
        text.resize(static_cast<std::size_t>(x_) + 1, ' ');
    text[static_cast<std::size_t>(x_)] = c;
    ++x_;
}

void ScreenModel::LineFeed() {
    // Scrolling happens only from the bottom row. Above it, the cursor just moves down.
    if (y_ + 1 < rows_) {
        ++y_;
        return;
    }
    ToHistory(screen_.front());
    screen_.erase(screen_.begin());
    screen_.emplace_back();
}

void ScreenModel::Escape(char final, int count) {
    // Clamps a cursor waiting to wrap at columns_ to the last real column.
    const int column = std::min(x_, columns_ - 1);
    Row& row = screen_[static_cast<std::size_t>(y_)];
    switch (final) {
        case 'A':
            // A missing or zero count moves the cursor up one row, and it never goes above row 0.
            y_ = std::max(0, y_ - std::max(count, 1));
            x_ = column;
            break;
        case 'K':
            if (row.text.size() > static_cast<std::size_t>(column)) {
                row.text.resize(static_cast<std::size_t>(column));
            }
            row.wrapped = false;
            break;
        case 'J':
            // A clear from the top-left corner first saves every non-blank row to the history.
            if (x_ == 0 && y_ == 0) {
                for (const Row& r : screen_) {
                    if (!r.text.empty()) ToHistory(r);
                }
            }
            // Clears from the cursor to the end of the screen: the rest of this row and every row
            // below it.
            row.text.resize(std::min(row.text.size(), static_cast<std::size_t>(column)));
            row.wrapped = false;
            for (std::size_t i = static_cast<std::size_t>(y_) + 1; i < screen_.size(); ++i) {
                screen_[i] = Row{};
            }
            break;
        default:
            break;
    }
}

void ScreenModel::Resize(int columns) {
    // Rows back into lines, the cursor as an offset in its line.
    std::vector<std::string> lines;
    std::size_t cursorLine = 0;
    std::size_t cursorOffset = 0;
    std::string current;
    for (std::size_t i = 0; i < screen_.size(); ++i) {
        if (static_cast<int>(i) == y_) {
            cursorLine = lines.size();
            cursorOffset = current.size() + static_cast<std::size_t>(x_);
        }
        std::string text = screen_[i].text;
        // Wrapped rows are padded to the full old width so the offsets of the characters after
        // them stay right.
        if (screen_[i].wrapped) text.resize(static_cast<std::size_t>(columns_), ' ');
        current += text;
        if (!screen_[i].wrapped) {
            lines.push_back(current);
            current.clear();
        }
    }
    columns_ = columns;
    std::vector<Row> rows;
    int cursorRow = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        const auto width = static_cast<std::size_t>(columns);
        // The number of rows a line needs, rounded up, and at least one for an empty line. For
        // example, 100 characters at 40 columns need 3 rows.
        std::size_t parts = std::max<std::size_t>(1, (line.size() + width - 1) / width);
        if (l == cursorLine) {
            // The cursor is kept on the line's last row. An offset of 80 in an 80-character line
            // at width 40 gives row 1 and x_ = 40, waiting to wrap, instead of a third row.
            cursorRow = static_cast<int>(rows.size() + std::min(cursorOffset / width, parts - 1));
            x_ = static_cast<int>(cursorOffset - std::min(cursorOffset / width, parts - 1) * width);
        }
        for (std::size_t p = 0; p < parts; ++p) {
            rows.push_back(
                Row{line.substr(std::min(p * width, line.size()), width), p + 1 < parts});
        }
    }
    // Rows that no longer fit above the cursor go into the history, blank
    // rows below it are dropped.
    while (static_cast<int>(rows.size()) > rows_ && cursorRow + 1 < static_cast<int>(rows.size()) &&
           rows.back().text.empty()) {
        // Blank rows below the cursor are dropped before any row is pushed into the history.
        rows.pop_back();
    }
    // Rows still past the screen's height leave from the top, and the cursor row moves up with
    // them.
    while (static_cast<int>(rows.size()) > rows_) {
        ToHistory(rows.front());
        rows.erase(rows.begin());
        --cursorRow;
    }
    // Fills with blank rows, or cuts, to exactly rows_ rows.
    rows.resize(static_cast<std::size_t>(rows_));
    screen_ = std::move(rows);
    y_ = std::max(cursorRow, 0);
}

// The history keeps rows without trailing spaces, the same way Rows trims them.
void ScreenModel::ToHistory(const Row& row) {
    std::string text = row.text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    history_.push_back(text);
}

std::vector<std::string> ScreenModel::Rows() const {
    std::vector<std::string> out;
    for (const Row& row : screen_) {
        std::string text = row.text;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> ScreenModel::Lines() const {
    std::vector<std::string> out;
    // Rows() returns a temporary vector that lives until the loop ends, so binding each row by
    // non-const reference is valid.
    for (std::string& row : Rows()) {
        if (!row.empty()) out.push_back(row);
    }
    return out;
}

}  // namespace velstro::test
