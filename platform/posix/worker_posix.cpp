#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <utility>

#include "platform/worker.h"

namespace velstro::platform {

bool StartIdleWorker(std::function<void()> body) {
    try {
        std::thread worker([body = std::move(body)] {
            // Linux applies nice per thread: 19 lowers only the worker, and,
            // unlike SCHED_IDLE, it is still scheduled on a loaded machine.
            auto tid = static_cast<id_t>(::syscall(SYS_gettid));
            (void)::setpriority(PRIO_PROCESS, tid, 19);
            body();
        });
        worker.detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace velstro::platform
