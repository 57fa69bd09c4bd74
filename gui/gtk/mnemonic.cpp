/*
 * Converts a resource text's access-key marks to GTK's: each '_' doubles, "&&" becomes one '&',
 * and an '&' followed by a character becomes '_', so "&Save_As" gives "_Save__As".
 */
#include "gui/gtk/mnemonic.h"

namespace velstro::gui::gtk {

std::string ToGtkMnemonic(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            out += "__";
        } else if (c == '&' && i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (c == '&' && i + 1 < text.size()) {
            out += '_';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace velstro::gui::gtk
