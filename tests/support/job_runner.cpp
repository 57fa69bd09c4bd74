#include "tests/support/job_runner.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/services.h"
#include "platform/worker.h"

namespace velstro::test {

using namespace std::chrono_literals;

JobRunner::JobRunner() {
    auto s = platform::RealServices();
    // The first line is the system's own text; a second one is the port's
    // own words, which differ from driver to driver.
    s.showMessage = [this](const std::string& text, platform::MessageKind) {
        platform::MutexLock lock(mutex_);
        messages_.push_back(text.substr(0, text.find('\n')));
    };
    s.endProgram = [this](int) {
        platform::MutexLock lock(mutex_);
        messages_.push_back("(end of program)");
    };
    platform::InstallServices(s);
}

JobRunner::~JobRunner() {
    WaitDone(10s);
    platform::InstallServices(platform::RealServices());
}

void JobRunner::Start(const std::string& port, const std::string& loader,
                      const std::string& image) {
    uploader_.SetLoaderFiles("", loader);
    uploader_.SetApplicationFiles(image, "");
    uploader_.SetPort(port);
    done_ = false;
    if (!platform::StartWorker([this] {
            UploadThreadProc(&uploader_);
            done_ = true;
        })) {
        done_ = true;
        ADD_FAILURE() << "expected the worker to start";
    }
}

bool JobRunner::WaitDone(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done_.load()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        WaitForIdleEngine(5);
    }
    return true;
}

std::vector<std::string> JobRunner::Messages() {
    platform::MutexLock lock(mutex_);
    return messages_;
}

std::vector<std::string> JobRunner::TakeMessages() {
    platform::MutexLock lock(mutex_);
    return std::exchange(messages_, {});
}

}  // namespace velstro::test
