#pragma once

#include <cstdint>
#include <functional>

namespace velstro::gui {

// UI thread: starts a detached thread that runs body at the program's own
// priority; nobody waits for it. Workers are numbered from 1 in the order
// they start, so that a box can tell which job it belongs to. Returns the
// new worker's number, 0 when no thread could be started.
std::uint64_t StartWorker(std::function<void()> body);

// On a worker: its number; 0 on any other thread.
std::uint64_t CurrentWorker();

}  // namespace velstro::gui
