#pragma once

#include <cstdint>
#include <functional>

#include "gui/core/win_types.h"

namespace velstro::gui {

// Worker threads.

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;

// Starts a detached thread that runs body at the given priority; nobody
// waits for it. The stack size, the creation flags and the security
// attributes take their defaults (0, running at once, none) only. Returns
// false when no thread could be started.
bool AfxBeginThread(std::function<void()> body, int priority = THREAD_PRIORITY_NORMAL,
                    UINT stackSize = 0, UINT createFlags = 0, void* securityAttributes = nullptr);

// Workers are numbered from 1 in the order in which AfxBeginThread starts
// them, so that a box can tell which job it belongs to.
// The number of the worker started last; 0 before the first.
std::uint64_t LastWorkerStarted();
// On a worker: its number; 0 on any other thread.
std::uint64_t CurrentWorker();
// Called on the new thread, before the worker's procedure, by what starts it.
void BecomeWorker(std::uint64_t number);

}  // namespace velstro::gui
