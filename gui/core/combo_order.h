#pragma once

#include <string>
#include <vector>

namespace velstro::gui {

// Where a sorted list puts a new entry: after every entry that does not
// compare greater, ignoring ASCII case, so equal entries keep their order.
int SortedInsertIndex(const std::vector<std::string>& items, const std::string& text);

}  // namespace velstro::gui
