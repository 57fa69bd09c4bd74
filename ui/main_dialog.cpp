#include "ui/main_dialog.h"

#include <algorithm>
#include <iterator>

#include "gui/core/file_dialog.h"
#include "gui/core/message_box.h"
#include "platform/serial_ports.h"
#include "res/resource.h"
#include "ui/about_dialog.h"
#include "ui/progress_dialog.h"

namespace velstro::ui {

namespace {

// Raw binaries first, the form the device's image comes in and the filter
// the dialog opens with; then the load files of the H8S toolchains, which
// the engine makes into the same image.
const std::vector<gui::FileFilter> kImageFilters = {
    {"BinaryData(*.bin,*.BIN)", {"*.bin", "*.BIN"}},
    {"LoadFiles(*.mot,*.srec,*.s19,*.s28,*.s37,*.hex)",
     {"*.mot", "*.srec", "*.s19", "*.s28", "*.s37", "*.hex"}},
};

constexpr const char* kPorts[] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};

}  // namespace

MainDialog::MainDialog() : dialog_(IDD_VELSTRO_DIALOG) {
    dialog_.On(IDC_APP_PROGRAM, [this] { Browse(); });
    dialog_.On(gui::kIdOk, [this] { Start(); });
    const std::string aboutEntry = gui::FindString(IDS_ABOUTBOX);
    if (!aboutEntry.empty())
        dialog_.OnMenu(IDM_ABOUTBOX, aboutEntry, [] { AboutDialog().RunModal(); });
    dialog_.SetIcon(IDR_MAINFRAME);

    for (const char* port : kPorts) dialog_.AddItem(IDC_PORT, port);
    // Then the other ports this machine really has, each once, by the name
    // that opens it, after COM8 and in the system's order: sorting would put
    // the paths first.
    for (const auto& port : platform::ListSerialPorts()) {
        if (std::find(std::begin(kPorts), std::end(kPorts), port.path) == std::end(kPorts))
            dialog_.AddItem(IDC_PORT, port.path);
    }
}

void MainDialog::Browse() {
    const std::optional<std::string> chosen = gui::ChooseFileToOpen(kImageFilters);
    if (!chosen) return;
    imagePath_ = *chosen;
    chosenName_ = gui::FileNameOf(imagePath_);
    dialog_.SetText(IDC_IMAGE_NAME, chosenName_);
}

void MainDialog::Start() {
    const std::string imageName = dialog_.Text(IDC_IMAGE_NAME);
    if (imageName.empty()) {
        gui::ShowMessage("No Application Program");
        return;
    }
    // A name typed over the chosen one is what the user now means; the box
    // must never show one file while the device gets another.
    const std::string imagePath = imageName == chosenName_ ? imagePath_ : std::string();
    ProgressDialog(imagePath, imageName, dialog_.Text(IDC_PORT)).RunModal();
}

}  // namespace velstro::ui
