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
