#include "ui/engine_services.h"

#include <cstdio>
#include <exception>
#include <future>

#include "gui/core/message_box.h"
#include "gui/core/runtime.h"
#include "platform/open_failure_text.h"
#include "platform/services.h"

namespace velstro::ui {

using gui::EndProgram;
using gui::OnUiThread;
using gui::PostToUiThread;
using gui::SetExitCode;

namespace {

void ShowEngineMessage(const std::string& text, platform::MessageKind kind) {
    gui::ShowMessage(text, kind == platform::MessageKind::kInformation ? gui::BoxIcon::kInformation
                                                                       : gui::BoxIcon::kWarning);
}

[[noreturn]] void ParkForever() {
    // Nothing here outlives the thread's own stack, so the program may end,
    // file-scope objects and all, while this thread waits.
    std::promise<void> never;
    never.get_future().wait();
    std::terminate();  // not reached: the promise is never kept
}

void EndProgramFromAnyThread(int exitCode) {
    if (OnUiThread()) {
        EndProgram(exitCode);
        return;
    }
    // The UI thread unwinds its dialogs; the caller must not run on into
    // state that the ending destroys.
    PostToUiThread([exitCode] { EndProgram(exitCode); });
    ParkForever();
}

}  // namespace

void InstallGuiServices() {
    platform::Services services = platform::RealServices();
    services.showMessage = ShowEngineMessage;
    services.endProgram = EndProgramFromAnyThread;
    // "Port Open Error" carries its reason on the box's second line; a
    // terminal that started the program gets it too. The program then ends
    // with 1 even when the user closes the main dialog before that box.
    services.openPort = [open = services.openPort](const std::string& name) {
        platform::OpenResult result = open(name);
        if (!result.port) {
            std::fprintf(stderr, "velstro: %s\n", platform::DescribeOpenFailure(result).c_str());
            SetExitCode(1);
        }
        return result;
    };
    platform::InstallServices(std::move(services));
}

}  // namespace velstro::ui
