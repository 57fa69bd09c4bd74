// The dialog templates. Positions and sizes are in dialog units of each
// template's font; styles are the window and control style bits.

#include <array>

#include "res/program_resources.h"
#include "res/resource.h"

namespace velstro::res {

namespace {

using gui::ControlKind;
using gui::ControlTemplate;
using gui::DialogTemplate;

// Labels and the icon get no control id of their own, so several controls in one template can
// share kStatic.
constexpr int kStatic = gui::kNoControlId;

// The icon's text "128" matches IDR_MAINFRAME (128). The OK button takes id 1, the same id as
// Start and OK in the other templates, and Cancel in those templates takes 2.
constexpr std::array kAboutControls{
    ControlTemplate{kStatic, ControlKind::kIcon, "128", 11, 17, 20, 20, 0x50000003},
    ControlTemplate{kStatic, ControlKind::kStatic, "velstro Version 1.01", 40, 10, 119, 8,
                    0x50020080},
    ControlTemplate{kStatic, ControlKind::kStatic, "Copyright (C) Orvane", 40, 25, 119, 8,
                    0x50020000},
    ControlTemplate{1, ControlKind::kPushButton, "OK", 178, 7, 50, 16, 0x50030001},
};

// The edit box holds the application image's name and the combo box lists ports. The combo box is
// 83 units high to give its drop-down list room. The transfer program's name, "h8s_user.bin", is
// fixed label text rather than an editable field.
constexpr std::array kMainControls{
    ControlTemplate{1, ControlKind::kPushButton, "Start", 235, 7, 54, 16, 0x50010000},
    ControlTemplate{2, ControlKind::kPushButton, "Cancel", 235, 29, 54, 16, 0x50010000},
    ControlTemplate{kStatic, ControlKind::kStatic, "Orvane Flash ROM Software Upload Program", 20,
                    15, 139, 8, 0x50020001},
    ControlTemplate{IDC_APP_PROGRAM, ControlKind::kPushButton, "Application Program", 37, 68, 71,
                    14, 0x50010000},
    ControlTemplate{IDC_IMAGE_NAME, ControlKind::kEdit, "", 138, 68, 87, 14, 0x50810080},
    ControlTemplate{kStatic, ControlKind::kStatic, "Port", 58, 113, 15, 8, 0x50020000},
    ControlTemplate{IDC_PORT, ControlKind::kComboBox, "", 83, 110, 48, 83, 0x50210503},
    ControlTemplate{kStatic, ControlKind::kStatic, "Transfer Program", 43, 45, 58, 8, 0x50020000},
    ControlTemplate{kStatic, ControlKind::kStatic, "h8s_user.bin", 142, 44, 40, 8, 0x50020000},
};

// The phase label starts as "Press [OK] to start", and the notice label starts empty. Their text,
// like the progress bar, is meant to change while an upload runs.
constexpr std::array kUploadControls{
    ControlTemplate{1, ControlKind::kPushButton, "OK", 129, 7, 50, 14, 0x50010001},
    ControlTemplate{2, ControlKind::kPushButton, "Cancel", 129, 24, 50, 14, 0x50010000},
    ControlTemplate{IDC_PROGRESS, ControlKind::kProgressBar, "", 19, 65, 143, 14, 0x50800000},
    ControlTemplate{IDC_PHASE, ControlKind::kStatic, "Press [OK] to start", 14, 24, 110, 8,
                    0x50020000},
    ControlTemplate{IDC_NOTICE, ControlKind::kStatic, "", 7, 49, 172, 8, 0x50020000},
};

}  // namespace

// extern gives this namespace-scope const array external linkage, which a const would otherwise
// lack, so res/program_resources.cpp can declare and use it. The templates are ordered about box,
// main dialog, upload dialog, with ids 100, 102 and 129.
extern const std::array<DialogTemplate, 3> kDialogs{
    DialogTemplate{IDD_ABOUTBOX, "バージョン情報 velstro", 0, 0, 235, 55, "MS UI Gothic", 9,
                   0x80c800c0, 0, kAboutControls},
    DialogTemplate{IDD_VELSTRO_DIALOG, "velstro", 0, 0, 320, 200, "MS UI Gothic", 10, 0x90c800c0,
                   0x00040000, kMainControls},
    DialogTemplate{IDD_CHECKBOX, "Dialog", 0, 0, 186, 95, "MS UI Gothic", 10, 0x80c800c0, 0,
                   kUploadControls},
};

}  // namespace velstro::res
