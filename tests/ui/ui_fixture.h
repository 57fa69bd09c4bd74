#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/upload_job.h"
#include "gui/core/runtime.h"
#include "gui/scripted/scripted_backend.h"
#include "res/program_resources.h"

// A scripted backend installed for one test, with the program's resources,
// and the engine's names set to a mark that shows whether a job was handed
// anything.
class UiTest : public ::testing::Test {
  protected:
    static constexpr const char* kUntouched = "<untouched>";

    UiTest() {
        backend.onFault = [](const std::string& what) {
            ADD_FAILURE() << "script fault: " << what;
        };
        velstro::gui::InstallResources(velstro::res::ProgramResources());
        for (std::string* name :
             {&g_loaderAltName, &g_loaderName, &g_appPath, &g_appName, &g_portName}) {
            *name = kUntouched;
        }
        g_phase = kPhaseIdle;
        g_progress = 0;
    }

    ~UiTest() override { EXPECT_TRUE(backend.ScriptDone()) << "steps were left in the script"; }

    velstro::gui::scripted::ScriptedDialog& Top() {
        auto* dialog = backend.TopDialog();
        if (dialog == nullptr) ADD_FAILURE() << "expected an open dialog, none was open";
        return *dialog;
    }

    velstro::gui::scripted::ScriptedBackend backend;
    velstro::gui::BackendInstallation installed{backend};
};
