#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/message_sink.h"

namespace velstro::platform {

// Told by the engine what a job does, when it does it: each phase code and
// progress value where the engine stores it, each byte the port took or
// gave, each message before it is shown. Every call comes from the job's
// worker, in the order of events, so an observer must return quickly and
// never block on a person or a pipe: it records, and shows elsewhere.
class JobObserver {
  public:
    virtual ~JobObserver() = default;

    // The port was opened and configured; path is the device it stands for,
    // settings the line as the driver reported it (may be empty).
    virtual void OnPortOpened(const std::string& path, const std::string& settings) {
        (void)path;
        (void)settings;
    }
    // Loader and image were read and found good, before the port is opened.
    virtual void OnJobFiles(std::size_t loaderBytes, std::size_t imageBytes) {
        (void)loaderBytes;
        (void)imageBytes;
    }
    // Something the person should know that stops nothing and asks nothing
    // (a short image's rest stays erased): one line, never a message box.
    virtual void OnNotice(const std::string& text) { (void)text; }
    virtual void OnPhase(int phase) { (void)phase; }
    virtual void OnProgress(int progress) { (void)progress; }
    // Bytes the port has taken, in order.
    virtual void OnWritten(const std::uint8_t* data, std::size_t count) {
        (void)data;
        (void)count;
    }
    // One byte the port gave.
    virtual void OnRead(std::uint8_t byte) { (void)byte; }
    // A message about to be shown. Its first line is the system's own text;
    // a second line, when there is one, says more (a file and line, a
    // system error).
    virtual void OnMessage(const std::string& text, MessageKind kind) {
        (void)text;
        (void)kind;
    }
};

}  // namespace velstro::platform
