// The desktop program's entry: the windowing system's backend, the resources and
// the services through which the upload engine shows its messages, then the
// main dialog, which is the program.

#include <cstdio>
#include <cstdlib>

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
    // Before the toolkit: these need no display and open no window.
    if (velstro::ui::AnswerInfoOption(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;

    // Before the toolkit starts threads of its own: the ending signals are
    // then blocked in every thread and arrive on a descriptor.
    velstro::platform::EndSignals endSignals;

    std::unique_ptr<gui::Backend> backend = gui::CreateNativeBackend(argc, argv);
    if (!backend) {
        std::fprintf(stderr, "velstro: cannot open the display\n");
        return 1;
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
