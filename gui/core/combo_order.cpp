/*
 * Finds where a new entry goes in a list that is already ordered without regard to ASCII case.
 */
#include "gui/core/combo_order.h"

#include <algorithm>
#include <cctype>

namespace velstro::gui {

namespace {
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}
}  // namespace

int SortedInsertIndex(const std::vector<std::string>& items, const std::string& text) {
    // upper_bound gives the first entry greater than text, so the new one lands after its equals:
    // with items {"a","B"} and text "b", the index is 2.
    auto at = std::upper_bound(items.begin(), items.end(), text, LessIgnoringCase);
    return static_cast<int>(at - items.begin());
}

}  // namespace velstro::gui
