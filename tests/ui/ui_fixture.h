#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/upload_job.h"
#include "gui/core/runtime.h"
#include "gui/scripted/scripted_backend.h"
#include "res/program_resources.h"
#include "ui/upload_dialog.h"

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

    // The job of the worker started last; null when none was started.
    std::shared_ptr<velstro::engine::UploadJob> LastJob() {
        if (backend.Workers().empty()) return nullptr;
        const auto* worker = backend.Workers().back().body.target<JobWorker>();
        return worker != nullptr ? worker->job : nullptr;
    }

    velstro::gui::scripted::ScriptedDialog& Top() {
        auto* dialog = backend.TopDialog();
        if (dialog == nullptr) ADD_FAILURE() << "expected an open dialog, none was open";
        return *dialog;
    }

    velstro::gui::scripted::ScriptedBackend backend;
    velstro::gui::BackendInstallation installed{backend};
};
