#include "cli/adapter_pattern.h"

namespace velstro::cli {

namespace {

// A set at pattern[at] ('[' there): whether c is in it, and where the
// pattern goes on after it; false when the set is left open.
bool MatchSet(std::string_view pattern, std::size_t& at, char c, bool& in) {
    std::size_t i = at + 1;
    bool negated = false;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
        negated = true;
        ++i;
    }
    bool found = false;
    bool first = true;
    // A ']' right after the opening is one of the set.
    for (; i < pattern.size() && (first || pattern[i] != ']'); first = false) {
        char low = pattern[i];
        if (low == '\\' && i + 1 < pattern.size()) low = pattern[++i];
        ++i;
        char high = low;
        if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
            high = pattern[i + 1];
            if (high == '\\' && i + 2 < pattern.size()) high = pattern[++i + 1];
            i += 2;
        }
        if (low <= c && c <= high) found = true;
    }
    if (i >= pattern.size()) return false;
    at = i + 1;
    in = found != negated;
    return true;
}

}  // namespace

bool GlobMatches(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0;
    // The last '*' and where in the text it stands now: a mismatch after it
    // lets it take one character more.
    std::size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*') {
                starP = ++p;
                starT = t;
                continue;
            }
            if (c == '?') {
                ++p;
                ++t;
                continue;
            }
            if (c == '[') {
                std::size_t after = p;
                bool in = false;
                if (MatchSet(pattern, after, text[t], in)) {
                    if (in) {
                        p = after;
                        ++t;
                        continue;
                    }
                } else if (text[t] == '[') {
                    ++p;
                    ++t;
                    continue;
                }
            } else {
                const bool escaped = c == '\\' && p + 1 < pattern.size();
                const char literal = escaped ? pattern[p + 1] : c;
                if (literal == text[t]) {
                    p += escaped ? 2 : 1;
                    ++t;
                    continue;
                }
            }
        }
        if (starP == std::string_view::npos) return false;
        p = starP;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool AdapterChosen(const std::vector<std::string>& patterns,
                   const platform::AdapterEvent& adapter) {
    if (patterns.empty()) return adapter.usb;
    for (const std::string& pattern : patterns) {
        if (GlobMatches(pattern, adapter.node)) return true;
        for (const std::string& name : adapter.stableNames) {
            if (GlobMatches(pattern, name)) return true;
        }
    }
    return false;
}

}  // namespace velstro::cli
