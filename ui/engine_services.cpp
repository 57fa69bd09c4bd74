#include "ui/engine_services.h"

#include <cstdio>
#include <exception>
#include <future>
#include <string>
#include <utility>

#include "engine/messages.h"
#include "gui/core/message_box.h"
#include "gui/core/runtime.h"
#include "platform/mutex.h"

namespace velstro::ui {

using gui::EndProgram;
using gui::OnUiThread;
using gui::PostToUiThread;
using gui::SetExitCode;

namespace {

class BoxObserver final : public engine::JobObserver {
  public:
    void OnMessage(const std::string& text, engine::MessageKind kind) override {
        const std::string portOpenError = engine::text::kPortOpenError;
        if (text.compare(0, portOpenError.size(), portOpenError) == 0) {
            // A terminal that started the program gets the reason too, and
            // the program ends with 1 even when the user closes the main
            // dialog before this box.
            const auto newline = text.find('\n');
            if (newline != std::string::npos) {
                std::fprintf(stderr, "velstro: %s\n", text.c_str() + newline + 1);
            }
            SetExitCode(1);
        }
        gui::ShowMessage(text, kind == engine::MessageKind::kInformation
                                   ? gui::BoxIcon::kInformation
                                   : gui::BoxIcon::kWarning);
    }
};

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

engine::JobServices& GuiJobServices() {
    static engine::JobServices services = engine::RealServices();
    return services;
}

void InstallGuiServices() {
    engine::JobServices services = engine::RealServices();
    services.endProgram = EndProgramFromAnyThread;
    GuiJobServices() = std::move(services);
}

std::shared_ptr<engine::JobObserver> GuiJobObserver() {
    static const auto observer = std::make_shared<BoxObserver>();
    return observer;
}

namespace {

platform::Mutex g_lastJobMutex;
std::weak_ptr<engine::UploadJob> g_lastJob GUARDED_BY(g_lastJobMutex);

}  // namespace

std::shared_ptr<engine::UploadJob> MakeGuiJob(engine::JobRequest request) {
    auto job = std::make_shared<engine::UploadJob>(std::move(request), GuiJobServices(),
                                                   GuiJobObserver());
    platform::MutexLock lock(g_lastJobMutex);
    g_lastJob = job;
    return job;
}

std::shared_ptr<engine::UploadJob> LastGuiJob() {
    platform::MutexLock lock(g_lastJobMutex);
    return g_lastJob.lock();
}

}  // namespace velstro::ui
