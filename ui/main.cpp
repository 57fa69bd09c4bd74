// The desktop program's entry: the windowing system's backend, the resources and
// the services through which the upload engine shows its messages, then the
// main dialog, which is the program.

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/upload_job.h"
#include "gui/core/backend.h"
#include "gui/core/runtime.h"
#include "platform/end_signals.h"
#include "platform/process_start.h"
#include "res/program_resources.h"
#include "ui/command_line.h"
#include "ui/engine_services.h"
#include "ui/main_dialog.h"

int main(int argc, char** argv) {
    velstro::platform::PrepareProcess();
    namespace gui = velstro::gui;
    namespace ui = velstro::ui;
    // Before the toolkit starts threads of its own: the ending signals are
    // then blocked in every thread and arrive on a descriptor.
    velstro::platform::EndSignals endSignals;

    // The command line is judged before the display is opened: --help,
    // --version and a mistake need no display and open no window.
    const std::string toolkitError = gui::TakeToolkitOptions(argc, argv);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ui::CommandLineAnswer answer = toolkitError.empty()
                                             ? ui::ReadCommandLine(args, gui::ToolkitOptionsNote())
                                             : ui::UsageError(toolkitError);
    if (!answer.run) {
        std::fputs(answer.err.c_str(), stderr);
        std::fputs(answer.out.c_str(), stdout);
        // Help that did not reach its reader is no success.
        if (std::fflush(stdout) != 0 && answer.exitStatus == 0) return 1;
        return answer.exitStatus;
    }

    std::unique_ptr<gui::Backend> backend = gui::CreateNativeBackend(argc, argv);
    if (!backend) {
        std::fprintf(stderr, "velstro: cannot open the display\n");
        return ui::kExitNoDisplay;
    }
    const gui::BackendInstallation installed(*backend);
    gui::InstallResources(velstro::res::ProgramResources());
    velstro::ui::InstallGuiServices();
    // Ctrl-C, kill, a closed terminal: a running job lets the port go at
    // once, then the dialogs unwind and the program ends with 128 + signal.
    backend->WatchDescriptor(endSignals.Descriptor(), [&endSignals] {
        const int signal = endSignals.Wait(0);
        if (signal == 0 || gui::ProgramEnding()) return;
        velstro::engine::UploadJob::AbortAll();
        std::fprintf(stderr, "velstro: ended by %s\n", velstro::platform::SignalName(signal));
        gui::EndProgram(velstro::platform::ExitStatusForSignal(signal));
    });

    velstro::ui::MainDialog().RunModal();
    const int exitCode = gui::ProgramExitCode();

    // A worker left running (a cancelled job, or one parked after "Port
    // Open Error") may still be inside the engine, so the program ends
    // without destroying what the engine keeps for the process; nobody waits
    // for such a worker.
    if (!velstro::engine::WaitForIdleEngine(0)) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
