#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velstro::platform {

// A serial adapter that came or went, as the system tells it.
struct AdapterEvent {
    enum class Action { kAdded, kRemoved };
    Action action = Action::kAdded;
    std::string node;  // the device to open: /dev/ttyUSB0, COM7
    // The names that stay whatever the order of plugging
    // (/dev/serial/by-id/..., /dev/serial/by-path/...): none where the
    // system keeps none.
    std::vector<std::string> stableNames;
    std::string usbSerial;  // the adapter's USB serial number, when it has one
    bool usb = false;       // the port is on a USB adapter
};

// The serial adapters of this machine as they are plugged in and out.
// Linux: the device events of the tty subsystem (udev's, or the kernel's own
// where no udev daemon runs), waited for on Descriptor with the end signals.
// Windows: the COM list compared about every 500 ms, since a console program
// has no window for the device-change notification.
// Thread contract: one thread.
class AdapterWatch {
  public:
    // The system's watch; null, with error set, when the system has none.
    static std::unique_ptr<AdapterWatch> Start(std::string& error);
    // For the tests: events as lines read from the named FIFO, "add NODE
    // [STABLE-NAME...]" (a USB adapter) and "remove NODE"; the adapters
    // present at the start are "present NODE [STABLE-NAME...]" lines
    // written before it. Linux only.
    static std::unique_ptr<AdapterWatch> FromScript(const std::string& path, std::string& error);

    virtual ~AdapterWatch() = default;

    // The adapters there now: the watch's events start after them.
    virtual std::vector<AdapterEvent> Present() = 0;
    // A descriptor readable while an event waits in Take; -1 where the
    // system gives none (Take then looks when called).
    virtual int Descriptor() const = 0;
    // The events come since the last call, without blocking.
    virtual std::vector<AdapterEvent> Take() = 0;
    // How the events come, for a person: "udev", "kernel events: no udev
    // daemon", "the COM list, read every 500 ms".
    virtual std::string Source() const = 0;
    // Whether adapters come with their stable names (udev makes them).
    virtual bool StableNames() const { return true; }
};

}  // namespace velstro::platform
