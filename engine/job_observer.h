#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velstro::engine {

// How a message is shown: kWarning for errors (OK button, exclamation icon),
// kInformation for the success messages.
enum class MessageKind { kWarning, kInformation };

// The one listener of a job: told what the job does, when it does it. Every
// call comes from the job's worker, in the order of events. All but OnMessage
// must return quickly: they record, and something else shows.
class JobObserver {
  public:
    virtual ~JobObserver() = default;

    // The port was opened and configured; path is the device it stands for,
    // settings the line as the driver reported it (may be empty).
    virtual void OnPortOpened(const std::string& /*path*/, const std::string& /*settings*/) {}
    // Loader and image were read and found good, before the port is opened.
    virtual void OnJobFiles(std::size_t /*loaderBytes*/, std::size_t /*imageBytes*/) {}
    // Something the person should know that stops nothing and asks nothing
    // (a short image's rest stays erased): one line, never a message box.
    virtual void OnNotice(const std::string& /*text*/) {}
    virtual void OnPhase(int /*phase*/) {}
    virtual void OnProgress(int /*progress*/) {}
    // Bytes the port has taken, in order.
    virtual void OnWritten(const std::uint8_t* /*data*/, std::size_t /*count*/) {}
    // One byte the port gave.
    virtual void OnRead(std::uint8_t /*byte*/) {}
    // A message for the person. Its first line is the system's own text; a
    // second line, when there is one, says more (a file and why, the port's
    // reason). Returns only when the person has dismissed it: a box blocks
    // the worker until it is closed, a printed line counts as dismissed at
    // once. The job goes on only after it returns.
    virtual void OnMessage(const std::string& /*text*/, MessageKind /*kind*/) {}
};

}  // namespace velstro::engine
