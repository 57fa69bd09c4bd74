#include "gui/core/message_box.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "gui/core/executable_title.h"
#include "gui/core/runtime.h"
#include "gui/core/win_app.h"

namespace {

// The answer a worker waits for; shared, because the UI side may answer
// after the worker has stopped waiting or before it starts.
class PendingAnswer {
  public:
    void Set(int answer) {
        {
            std::lock_guard lock(mutex_);
            answer_ = answer;
            answered_ = true;
        }
        changed_.notify_all();
    }
    int Wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return answered_; });
        return answer_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool answered_ = false;
    int answer_ = 0;
};

}  // namespace

int AfxMessageBox(const std::string& text, UINT type, UINT /*helpId*/) {
    namespace gui = velstro::gui;
    const CWinApp* app = AfxGetApp();
    gui::MessageBoxRequest request{text, app != nullptr ? app->AppTitle() : ExecutableTitle(),
                                   type};
    if (gui::OnUiThread()) return gui::CurrentBackend().RunMessageBox(request);

    auto answer = std::make_shared<PendingAnswer>();
    gui::PostToUiThread([request, answer] {
        if (gui::ProgramEnding()) return;  // never answered: the caller ends with the program
        gui::CurrentBackend().ShowMessageBox(request, [answer](int id) { answer->Set(id); });
    });
    return answer->Wait();
}
