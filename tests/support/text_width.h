#pragma once

#include <gtest/gtest.h>

#include <string>

namespace velstro::test {

// A help text fits a terminal of 80 columns: no line longer than 79, so that
// the cursor never wraps it.
inline void ExpectLinesWithin79Columns(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        EXPECT_LE(line.size(), 79u) << "expected lines within 79 columns, came: " << line;
        start = end + 1;
    }
}

}  // namespace velstro::test
