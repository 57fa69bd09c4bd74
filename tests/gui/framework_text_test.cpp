// Texts the framework turns into the toolkit's forms: file filter patterns
// and access keys.

#include <gtest/gtest.h>

#include "gui/core/file_dialog.h"
#include "gui/gtk/mnemonic.h"

namespace {

// The whole name must match: * takes any run of bytes, the empty run included, and ? takes exactly
// one. ASCII letters fold case while every other byte must be equal, so names need not be valid
// UTF-8. For example, *.bin against a.bin.bin lets * take a.bin, and a*b*c fails on aXbYcZ because
// of its trailing Z.
TEST(FileFilter, PatternsMatchTheNamesBytesInAnyCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.bin", "image.bin", true},
        {"*.bin", "mixed.Bin", true},
        {"*.BIN", "LOUD.BIN", true},
        {"*.bin", "caf\xe9_\xe9t\xe9.bin", true},  // Latin-1, not UTF-8
        {"*.bin", "\xe3\x82\xa4\xe3\x83\xa1.BIN", true},
        {"*.bin", ".bin", true},
        {"*.bin", "image.bin.txt", false},
        {"*.bin", "image.bi", false},
        {"*.bin", "imagebin", false},
        {"*.bin", "a.bin.bin", true},
        {"*.?in", "a.Fin", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYcZ", false},
        {"*", "", true},
        {"*.bin", "", false},
        {"\xe9.bin", "\xc9.bin", false},  // only ASCII letters fold
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velstro::gui::MatchesFilterPattern(c.pattern, c.name), c.matches)
            << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
    }
}

// An & before a character becomes GTK's _, a literal _ is doubled so that it stays text, && gives
// one &, and an & with nothing after it is kept.
TEST(Mnemonic, AmpersandMarksTheAccessKeyAsAnUnderscoreDoesInGtk) {
    const std::pair<const char*, const char*> cases[] = {
        {"バージョン情報 velstro1.01(&A)...", "バージョン情報 velstro1.01(_A)..."},
        {"h8s_user.bin", "h8s__user.bin"},
        {"Save && &Quit", "Save & _Quit"},
        {"trailing &", "trailing &"},
    };
    for (const auto& [resource, gtk] : cases) {
        EXPECT_EQ(velstro::gui::gtk::ToGtkMnemonic(resource), gtk) << "from " << resource;
    }
}

}  // namespace
