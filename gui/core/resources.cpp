/*
 * Keeps the installed ResourceSet in a function-local static and finds dialogs, icons and strings
 * by a linear scan, where the first matching id wins.
 */
#include "gui/core/resources.h"

namespace velstro::gui {

namespace {
ResourceSet& Installed() {
    static ResourceSet resources;
    return resources;
}
}  // namespace

void InstallResources(const ResourceSet& resources) {
    // Only the spans are copied, not the data they view.
    Installed() = resources;
}

namespace {
template <class T>
const T* FindById(std::span<const T> all, int id) {
    for (const T& one : all) {
        if (one.id == id) return &one;
    }
    return nullptr;
}
}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
    return FindById(Installed().dialogs, id);
}

const IconResource* FindIcon(int id) {
    return FindById(Installed().icons, id);
}

std::string FindString(int id) {
    const StringResource* entry = FindById(Installed().strings, id);
    return entry != nullptr ? std::string(entry->text) : std::string();
}

int DefaultCommandId(const DialogTemplate& dialog) {
    for (const ControlTemplate& control : dialog.controls) {
        if (control.kind == ControlKind::kPushButton &&
            (control.style & 0x000f) == kButtonDefault) {
            return control.id;
        }
    }
    // No default button: Enter presses OK.
    return kIdOk;
}

}  // namespace velstro::gui
