/*
 * Keeps the job's phase and progress in g_phase and g_progress and forwards every change and every
 * message to the current services' observer, when one is set.
 */
#include "engine/job_events.h"

#include <atomic>

#include "engine/upload_job.h"
#include "platform/services.h"

using velstro::platform::CurrentServices;
using velstro::platform::MessageKind;

namespace {

// Worker only.
bool g_warningShown = false;

}  // namespace

void SetPhase(std::int32_t phase) {
    g_phase.store(phase, std::memory_order_relaxed);
    if (const auto& observer = CurrentServices().observer) observer->OnPhase(phase);
}

void SetProgress(std::int32_t progress) {
    g_progress.store(progress, std::memory_order_relaxed);
    if (const auto& observer = CurrentServices().observer) observer->OnProgress(progress);
}

void AddProgress(std::int32_t step) {
    // Progress is read and stored as two separate steps, taking the step onto the last value
    // SetProgress stored.
    SetProgress(g_progress.load(std::memory_order_relaxed) + step);
}

void ShowJobMessage(const std::string& text, MessageKind kind) {
    // Only warnings set the flag; it stays set through later information messages until
    // ResetJobWarnings.
    if (kind == MessageKind::kWarning) g_warningShown = true;
    const auto& services = CurrentServices();
    if (services.observer) services.observer->OnMessage(text, kind);
    // The observer hears the message first, and then showMessage blocks until the message is
    // dismissed.
    services.showMessage(text, kind);
}

bool JobWarningShown() {
    return g_warningShown;
}

void ResetJobWarnings() {
    g_warningShown = false;
}
