#pragma once

#include <string>

namespace velstro::gui::gtk {

// A resource text with '&' before its access key, "&&" for a plain '&',
// as GTK writes it: '_' before the key and "__" for a plain '_'.
std::string ToGtkMnemonic(const std::string& text);

}  // namespace velstro::gui::gtk
