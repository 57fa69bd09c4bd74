/*
 * Runs a body on a detached thread and reports false, instead of throwing, when the system cannot
 * start one.
 */
#include <system_error>
#include <thread>
#include <utility>

#include "platform/worker.h"

namespace velstro::platform {

bool StartWorker(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace velstro::platform
