/*
 * Gathers the dialogs from res/dialogs.cpp, the main icon's images and the About string into one
 * ResourceSet. The set is built on the first call and returned by reference on every later call.
 */
#include "res/program_resources.h"

#include <array>

#include "res/resource.h"

namespace velstro::res {

extern const std::array<gui::DialogTemplate, 3> kDialogs;
extern const std::array<gui::IconImage, 3> kMainIconImages;

namespace {

constexpr std::array kStrings{
    gui::StringResource{IDS_ABOUTBOX, "バージョン情報 velstro1.01(&A)..."},
};

}  // namespace

const gui::ResourceSet& ProgramResources() {
    static const std::array icons{gui::IconResource{IDR_MAINFRAME, kMainIconImages}};
    static const gui::ResourceSet resources{kDialogs, kStrings, icons};
    return resources;
}

}  // namespace velstro::res
