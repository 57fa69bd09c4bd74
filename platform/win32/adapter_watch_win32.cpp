/*
 * Reports serial adapters coming and going on Windows by reading the COM port list again, at most
 * every 500 ms, and comparing it by path with the list read before. Present takes a fresh snapshot
 * and reports every port as added; Take then reports ports gone as removed and new ports as added,
 * removals first. Descriptor is -1, so there is nothing to wait on. Start never fails and
 * FromScript always does.
 */
#include <chrono>
#include <map>

#include "platform/adapter_watch.h"
#include "platform/serial_ports.h"

namespace velstro::platform {

namespace {

// A console program has no window for WM_DEVICECHANGE: the COM list, read
// again at this pace, tells the same a little later.
constexpr auto kListInterval = std::chrono::milliseconds(500);

// The port's stable name, when it has one, becomes the event's only stable name.
AdapterEvent Describe(const SerialPortInfo& port, AdapterEvent::Action action) {
    AdapterEvent e;
    e.action = action;
    e.node = port.path;
    if (!port.stableName.empty()) e.stableNames.push_back(port.stableName);
    e.usbSerial = port.serialNumber;
    // The device map does not tell the bus: every COM port counts as one.
    e.usb = true;
    return e;
}

class ComListWatch final : public AdapterWatch {
  public:
    using Clock = std::chrono::steady_clock;

    std::vector<AdapterEvent> Present() override {
        std::vector<AdapterEvent> present;
        // Clearing first makes Present a fresh start: ports known before but gone now yield no
        // removal.
        known_.clear();
        for (const SerialPortInfo& port : ListSerialPorts()) {
            present.push_back(Describe(port, AdapterEvent::Action::kAdded));
            known_.emplace(port.path, port);
        }
        lastList_ = Clock::now();
        return present;
    }

    int Descriptor() const override { return -1; }

    std::vector<AdapterEvent> Take() override {
        std::vector<AdapterEvent> events;
        const Clock::time_point now = Clock::now();
        // Called sooner than the interval after the last list, Take returns no events and does not
        // list.
        if (now - lastList_ < kListInterval) return events;
        lastList_ = now;
        std::map<std::string, SerialPortInfo> listed;
        for (const SerialPortInfo& port : ListSerialPorts()) listed.emplace(port.path, port);
        for (const auto& [path, port] : known_) {
            if (listed.count(path) == 0) {
                events.push_back(Describe(port, AdapterEvent::Action::kRemoved));
            }
        }
        for (const auto& [path, port] : listed) {
            if (known_.count(path) == 0) {
                events.push_back(Describe(port, AdapterEvent::Action::kAdded));
            }
        }
        // The new list becomes the base for the next comparison, so each change is reported once.
        known_ = std::move(listed);
        return events;
    }

    std::string Source() const override { return "the COM list, read every 500 ms"; }

  private:
    std::map<std::string, SerialPortInfo> known_;
    // The epoch until Present runs, so a first Take lists at once and reports every port as added.
    Clock::time_point lastList_{};
};

}  // namespace

std::unique_ptr<AdapterWatch> AdapterWatch::Start(std::string& /*error*/) {
    return std::make_unique<ComListWatch>();
}

std::unique_ptr<AdapterWatch> AdapterWatch::FromScript(const std::string& /*path*/,
                                                       std::string& error) {
    error = "a scripted adapter source is for the tests on Linux";
    return nullptr;
}

}  // namespace velstro::platform
