#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/upload_job.h"
#include "gui/core/runtime.h"
#include "gui/scripted/scripted_backend.h"
#include "res/program_resources.h"
#include "ui/engine_services.h"

// A scripted backend installed for one test, with the program's resources.
class UiTest : public ::testing::Test {
  protected:
    UiTest() {
        backend.onFault = [](const std::string& what) {
            ADD_FAILURE() << "script fault: " << what;
        };
        velstro::gui::InstallResources(velstro::res::ProgramResources());
    }

    ~UiTest() override { EXPECT_TRUE(backend.ScriptDone()) << "steps were left in the script"; }

    // The job a dialog started last; null when none was started.
    static std::shared_ptr<velstro::engine::UploadJob> LastJob() { return velstro::ui::LastGuiJob(); }

    velstro::gui::scripted::ScriptedDialog& Top() {
        auto* dialog = backend.TopDialog();
        if (dialog == nullptr) ADD_FAILURE() << "expected an open dialog, none was open";
        return *dialog;
    }

    velstro::gui::scripted::ScriptedBackend backend;
    velstro::gui::BackendInstallation installed{backend};
};
