#pragma once

#include <cstdint>
#include <string>

#include "platform/message_sink.h"

// Where the engine stores its phase and progress and shows its messages:
// each store is also told to the services' observer, on the worker, in the
// order it happens.

void SetPhase(std::int32_t phase);
void SetProgress(std::int32_t progress);
void AddProgress(std::int32_t step);

// Shows a message through the services; returns once it is dismissed.
void ShowJobMessage(const std::string& text, velstro::platform::MessageKind kind);

// True when the running job has shown a warning; reset when a job starts.
bool JobWarningShown();
void ResetJobWarnings();
