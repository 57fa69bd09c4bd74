#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velstro::test {

// A terminal as far as the progress views use one: text with wrapping at the
// last column, CR, LF (as a tty sends it on: CR LF), cursor up, clear to the
// end of the line (ESC[K) and of the screen (ESC[J). It keeps the count of
// rows pushed into its history: by scrolling, and (as tmux does) by a clear
// of the screen from its top-left corner. A resize reflows the rows as tmux
// and most terminals do.
class ScreenModel {
  public:
    ScreenModel(int columns, int rows);

    void Feed(std::string_view bytes);
    void Resize(int columns);

    // The screen's rows, trailing blanks taken off.
    std::vector<std::string> Rows() const;
    // The rows that are not blank, top first.
    std::vector<std::string> Lines() const;
    // The rows gone into the history, oldest first.
    const std::vector<std::string>& history() const { return history_; }

  private:
    struct Row {
        std::string text;
        bool wrapped = false;  // continues on the next row
    };

    void Put(char c);
    void ToHistory(const Row& row);
    void LineFeed();
    void Escape(char final, int count);

    int columns_;
    int rows_;
    std::vector<Row> screen_;
    int x_ = 0;
    int y_ = 0;
    std::vector<std::string> history_;
    std::string escape_;  // an escape sequence under way
    bool inEscape_ = false;
};

}  // namespace velstro::test
