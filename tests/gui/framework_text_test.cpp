// Texts the framework turns into the toolkit's forms: file filters, access
// keys, the order of a sorted list.

#include <gtest/gtest.h>

#include "gui/core/combo_order.h"
#include "gui/core/file_dialog.h"
#include "gui/gtk/mnemonic.h"

namespace {

using velstro::gui::FileFilter;

TEST(FileFilter, SplitsNamesAndPatterns) {
    struct Case {
        const char* filter;
        std::vector<FileFilter> expected;
    };
    const Case cases[] = {
        {"BinaryData(*.bin,*.BIN)|*.bin;*.BIN||",
         {{"BinaryData(*.bin,*.BIN)", {"*.bin", "*.BIN"}}}},
        {"A|*.a|B|*.b;*.c||", {{"A", {"*.a"}}, {"B", {"*.b", "*.c"}}}},
        {"No end|*.x", {{"No end", {"*.x"}}}},
        {"", {}},
        {"Name only||", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const auto filters = velstro::gui::ParseFileFilter(c.filter);
        ASSERT_EQ(filters.size(), c.expected.size());
        for (std::size_t i = 0; i < filters.size(); ++i) {
            EXPECT_EQ(filters[i].name, c.expected[i].name);
            EXPECT_EQ(filters[i].patterns, c.expected[i].patterns);
        }
    }
}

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

TEST(SortedList, NewEntryGoesAfterEqualAndBeforeGreaterIgnoringCase) {
    std::vector<std::string> items;
    for (const char* text : {"COM2", "com1", "COM10", "COM1", "COM8"}) {
        items.insert(items.begin() + velstro::gui::SortedInsertIndex(items, text), text);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"com1", "COM1", "COM10", "COM2", "COM8"}));
}

}  // namespace
