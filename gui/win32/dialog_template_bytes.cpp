/*
 * Serialises a DialogTemplate into the 16-bit words of an extended in-memory dialog template. The
 * result is a header with style, control count, box and caption, then the font when the style asks
 * for one, then one item per control. Words collects every value: 32-bit values low word first,
 * coordinates as signed 16-bit, texts as UTF-16 with a terminating zero, and ordinals as 0xFFFF
 * followed by the value. ControlClass writes each item's class, either as an atom ordinal or as
 * the progress bar's class name.
 */
#include "gui/win32/dialog_template_bytes.h"

#include <cstdlib>
#include <string>

#include "platform/utf16.h"

namespace velstro::gui::win32 {

namespace {

using platform::ToUtf16;

class Words {
  public:
    // Only the low 16 bits are kept; anything above is dropped.
    void Word(std::uint32_t value) { words_.push_back(static_cast<std::uint16_t>(value & 0xFFFF)); }
    void Dword(std::uint32_t value) {
        Word(value);
        // 0x00010002 is written as 0x0002 and then 0x0001.
        Word(value >> 16);
    }
    void Coordinate(int value) {
        // A negative coordinate keeps its 16-bit two's-complement form, so -1 is written as
        // 0xFFFF.
        Word(static_cast<std::uint32_t>(static_cast<std::int16_t>(value)));
    }
    void Text(std::u16string_view text) {
        for (char16_t c : text) Word(c);
        Word(0);
    }
    void Ordinal(std::uint16_t value) {
        Word(0xFFFF);
        Word(value);
    }
    // Items start on a four-byte boundary.
    void AlignToDword() {
        // Alignment counts words from the start of the vector, so an odd count gets one zero word
        // of padding.
        if (words_.size() % 2 != 0) Word(0);
    }
    std::vector<std::uint16_t> Take() { return std::move(words_); }

  private:
    std::vector<std::uint16_t> words_;
};

void ControlClass(Words& out, ControlKind kind) {
    // Icons use the static class; only the item's text, written later, differs.
    switch (kind) {
        case ControlKind::kPushButton:
            out.Ordinal(kAtomButton);
            break;
        case ControlKind::kEdit:
            out.Ordinal(kAtomEdit);
            break;
        case ControlKind::kStatic:
        case ControlKind::kIcon:
            out.Ordinal(kAtomStatic);
            break;
        case ControlKind::kComboBox:
            out.Ordinal(kAtomComboBox);
            break;
        case ControlKind::kProgressBar:
            out.Text(kProgressClass);
            break;
    }
}

}  // namespace

std::vector<std::uint16_t> BuildDialogTemplate(const DialogTemplate& dialog, std::uint32_t style) {
    Words out;
    out.Word(1);       // dlgVer
    out.Word(0xFFFF);  // signature: the extended form
    out.Dword(0);      // helpID
    out.Dword(dialog.exStyle);
    out.Dword(style);
    // Word keeps only 16 bits of the control count.
    out.Word(static_cast<std::uint32_t>(dialog.controls.size()));
    out.Coordinate(dialog.x);
    out.Coordinate(dialog.y);
    out.Coordinate(dialog.cx);
    out.Coordinate(dialog.cy);
    out.Word(0);  // no menu
    out.Word(0);  // the dialog manager's own window class
    out.Text(ToUtf16(dialog.caption));
    // The font block is written only when DS_SETFONT is in the style passed in, not in the
    // template's own style.
    if ((style & kDialogSetFont) != 0) {
        out.Word(static_cast<std::uint32_t>(dialog.pointSize));
        out.Word(400);     // FW_NORMAL
        out.Word(1 << 8);  // not italic; DEFAULT_CHARSET
        out.Text(ToUtf16(dialog.fontFace));
    }
    for (const ControlTemplate& control : dialog.controls) {
        // Every item, including the first one after the header, starts aligned.
        out.AlignToDword();
        out.Dword(0);  // helpID
        out.Dword(0);  // exStyle
        out.Dword(control.style);
        out.Coordinate(control.x);
        out.Coordinate(control.y);
        out.Coordinate(control.cx);
        out.Coordinate(control.cy);
        out.Dword(static_cast<std::uint32_t>(control.id));
        ControlClass(out, control.kind);
        if (control.kind == ControlKind::kIcon) {
            // The dialog manager loads the icon of this resource id.
            out.Ordinal(static_cast<std::uint16_t>(std::atoi(std::string(control.text).c_str())));
        } else {
            out.Text(ToUtf16(control.text));
        }
        // Each item ends with a creation-data size of zero.
        out.Word(0);  // no creation data
    }
    return out.Take();
}

}  // namespace velstro::gui::win32
