// Prints where the Xvfb scripts click: for every addressed control of the
// program's dialog templates, one line
//
//   DIALOG_ID CONTROL_ID X Y DIALOG_WIDTH DIALOG_HEIGHT
//
// with (X, Y) the control's centre, all in dialog units, so that a change
// of a template moves the clicks with it.
#include <cstdio>

#include "res/program_resources.h"

int main() {
    using namespace velstro::gui;
    for (const DialogTemplate& dialog : velstro::res::ProgramResources().dialogs) {
        for (const ControlTemplate& control : dialog.controls) {
            if (control.id == kNoControlId) continue;
            std::printf("%d %d %d %d %d %d\n", dialog.id, control.id, control.x + control.cx / 2,
                        control.y + control.cy / 2, dialog.cx, dialog.cy);
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
