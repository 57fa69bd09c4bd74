#include <windows.h>

#include <system_error>
#include <thread>
#include <utility>

#include "platform/worker.h"

namespace velstro::platform {

bool StartIdleWorker(std::function<void()> body) {
    try {
        std::thread worker([body = std::move(body)] {
            // THREAD_PRIORITY_IDLE: runs when the user-interface thread and
            // other programs leave the processor free.
            (void)::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_IDLE);
            body();
        });
        worker.detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace velstro::platform
