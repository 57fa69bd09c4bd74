#include "gui/core/resources.h"

namespace velstro::gui {

namespace {
ResourceSet& Installed() {
    static ResourceSet resources;
    return resources;
}
}  // namespace

void InstallResources(const ResourceSet& resources) {
    Installed() = resources;
}

const DialogTemplate* FindDialogTemplate(int id) {
    for (const DialogTemplate& dialog : Installed().dialogs) {
        if (dialog.id == id) return &dialog;
    }
    return nullptr;
}

const IconResource* FindIcon(int id) {
    for (const IconResource& icon : Installed().icons) {
        if (icon.id == id) return &icon;
    }
    return nullptr;
}

std::string FindString(int id) {
    for (const StringResource& entry : Installed().strings) {
        if (entry.id == id) return std::string(entry.text);
    }
    return {};
}

int DefaultCommandId(const DialogTemplate& dialog) {
    for (const ControlTemplate& control : dialog.controls) {
        if (control.kind == ControlKind::kPushButton &&
            (control.style & 0x000f) == kButtonDefault) {
            return control.id;
        }
    }
    return kIdOk;
}

}  // namespace velstro::gui
