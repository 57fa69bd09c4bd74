// The Win32 backend's in-memory templates, checked on any platform: the
// dialog manager reads these bytes without a second chance.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gui/win32/dialog_template_bytes.h"
#include "platform/utf16.h"
#include "res/program_resources.h"

namespace {

using velstro::gui::ControlKind;
using velstro::gui::DialogTemplate;
using velstro::gui::win32::BuildDialogTemplate;
using velstro::platform::ToUtf16;

// Reads the template back the way the dialog manager walks it.
class TemplateReader {
  public:
    // Every read goes through at(), so a template shorter than the walk throws and fails the test
    // instead of reading past the buffer.
    explicit TemplateReader(std::vector<std::uint16_t> words) : w_(std::move(words)) {}
    std::uint16_t Word() { return w_.at(at_++); }
    // The low word comes first. It is stored before the second Word() call so that the two reads
    // happen in that order, which one expression holding both calls would not fix.
    std::uint32_t Dword() {
        const std::uint32_t low = Word();
        return low | (static_cast<std::uint32_t>(Word()) << 16);
    }
    std::int16_t Short() { return static_cast<std::int16_t>(Word()); }
    // Reads up to and including the zero word that ends a UTF-16 string.
    std::u16string Text() {
        std::u16string text;
        for (std::uint16_t c = Word(); c != 0; c = Word()) text.push_back(static_cast<char16_t>(c));
        return text;
    }
    // A string or 0xFFFF and an ordinal, as "#n".
    std::u16string TextOrOrdinal() {
        // Peeks without moving the cursor; for example, the words 0xFFFF, 0x0080 read back as
        // "#128".
        if (w_.at(at_) != 0xFFFF) return Text();
        ++at_;
        return u"#" + ToUtf16(std::to_string(Word()));
    }
    std::size_t Position() const { return at_; }
    bool AtEnd() const { return at_ == w_.size(); }

  private:
    std::vector<std::uint16_t> w_;
    std::size_t at_ = 0;
};

// The predefined Button, Edit, Static and ComboBox classes are given by ordinal, with icons
// sharing the static class, while the progress bar's class is given by name.
std::u16string ExpectedClass(ControlKind kind) {
    switch (kind) {
        case ControlKind::kPushButton:
            return u"#128";
        case ControlKind::kEdit:
            return u"#129";
        case ControlKind::kStatic:
        case ControlKind::kIcon:
            return u"#130";
        case ControlKind::kComboBox:
            return u"#133";
        case ControlKind::kProgressBar:
            return u"msctls_progress32";
    }
    return u"?";
}

TEST(DialogTemplateBytes, EveryProgramTemplateReadsBackWhole) {
    for (const DialogTemplate& dialog : velstro::res::ProgramResources().dialogs) {
        SCOPED_TRACE("template " + std::to_string(dialog.id));
        const std::uint32_t style = dialog.style & ~0x10000000u;  // shown later, not at creation
        TemplateReader r(BuildDialogTemplate(dialog, style));
        EXPECT_EQ(r.Word(), 1) << "dlgVer";
        EXPECT_EQ(r.Word(), 0xFFFF) << "signature of the extended form";
        EXPECT_EQ(r.Dword(), 0u) << "helpID";
        EXPECT_EQ(r.Dword(), dialog.exStyle);
        EXPECT_EQ(r.Dword(), style);
        EXPECT_EQ(r.Word(), dialog.controls.size());
        EXPECT_EQ(r.Short(), dialog.x);
        EXPECT_EQ(r.Short(), dialog.y);
        EXPECT_EQ(r.Short(), dialog.cx);
        EXPECT_EQ(r.Short(), dialog.cy);
        EXPECT_EQ(r.Word(), 0) << "menu";
        EXPECT_EQ(r.Word(), 0) << "window class";
        EXPECT_EQ(r.Text(), ToUtf16(dialog.caption));
        // Point size, weight, italic, charset and face name follow only when DS_SETFONT is in the
        // style. Without it every later read would be misplaced, so this stops the template's
        // walk.
        ASSERT_NE(style & velstro::gui::win32::kDialogSetFont, 0u)
            << "the program's templates carry their font";
        EXPECT_EQ(r.Word(), dialog.pointSize);
        EXPECT_EQ(r.Word(), 400) << "weight";
        EXPECT_EQ(r.Word(), 0x0100) << "not italic, DEFAULT_CHARSET";
        EXPECT_EQ(r.Text(), u"MS UI Gothic");
        for (const auto& control : dialog.controls) {
            // Each item must begin on a DWORD, that is at an even word, so a zero word pads after
            // an item of odd length.
            if (r.Position() % 2 != 0) {
                EXPECT_EQ(r.Word(), 0) << "padding";
            }
            EXPECT_EQ(r.Position() % 2, 0u) << "item of id " << control.id << " off a DWORD";
            EXPECT_EQ(r.Dword(), 0u) << "helpID";
            EXPECT_EQ(r.Dword(), 0u) << "exStyle";
            EXPECT_EQ(r.Dword(), control.style);
            EXPECT_EQ(r.Short(), control.x);
            EXPECT_EQ(r.Short(), control.y);
            EXPECT_EQ(r.Short(), control.cx);
            EXPECT_EQ(r.Short(), control.cy);
            // The id is written as a full DWORD, so a negative id gives its two's-complement bits,
            // with -1 as 0xFFFFFFFF.
            EXPECT_EQ(r.Dword(), static_cast<std::uint32_t>(control.id));
            EXPECT_EQ(r.TextOrOrdinal(), ExpectedClass(control.kind)) << "id " << control.id;
            const std::u16string title = r.TextOrOrdinal();
            // An icon's text holds the decimal resource id, which is written as 0xFFFF followed by
            // that number, so the text "1" reads back as "#1".
            if (control.kind == ControlKind::kIcon) {
                EXPECT_EQ(title, u"#" + ToUtf16(control.text)) << "the icon as a resource id";
            } else {
                EXPECT_EQ(title, ToUtf16(control.text));
            }
            EXPECT_EQ(r.Word(), 0) << "creation data";
        }
        // The walk must use every word: nothing may follow the last item's creation-data word.
        EXPECT_TRUE(r.AtEnd()) << "bytes left over after the last control";
    }
}

}  // namespace
