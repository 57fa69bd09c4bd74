/*
 * Watches tty devices through libudev, or through lines of a FIFO for tests. Both watches give
 * AdapterEvents. Describe turns one udev device into an event, both for the scan in Present and
 * for the monitor's events in Take. Start listens to udev's group when its control socket exists,
 * or to the kernel's group when it does not. It makes the monitor's descriptor non-blocking so
 * that Take can drain it. ScriptWatch keeps a partial line in a buffer between calls, and Present
 * takes only the leading "present" lines.
 */
#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/adapter_watch.h"
#include "platform/unique_fd.h"

namespace velstro::platform {

namespace {

// One deleter overloaded per libudev type, so each UdevPtr releases its object with the matching
// unref.
struct UdevFree {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevFree>;

// udev's control socket: where it is missing no udev daemon runs (a
// container, a minimal system), and udev's own events never come.
constexpr const char* kUdevControl = "/run/udev/control";

bool StartsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

// An event whose node stays empty (no device node) is dropped by both callers.
AdapterEvent Describe(udev_device* device, AdapterEvent::Action action) {
    AdapterEvent e;
    e.action = action;
    if (const char* node = udev_device_get_devnode(device)) e.node = node;
    for (udev_list_entry* link = udev_device_get_devlinks_list_entry(device); link != nullptr;
         link = udev_list_entry_get_next(link)) {
        e.stableNames.emplace_back(udev_list_entry_get_name(link));
    }
    // by-id first: the name a person recognises the adapter by.
    std::stable_sort(
        e.stableNames.begin(), e.stableNames.end(), [](const std::string& a, const std::string& b) {
            // True only when a is under by-id and b is not; the stable sort keeps udev's own order
            // within each group.
            return StartsWith(a, "/dev/serial/by-id/") && !StartsWith(b, "/dev/serial/by-id/");
        });
    // The parent belongs to device, so no UdevPtr holds it; its "serial" attribute is the
    // adapter's USB serial number.
    if (udev_device* usb =
            udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device")) {
        e.usb = true;
        if (const char* serial = udev_device_get_sysattr_value(usb, "serial")) e.usbSerial = serial;
    } else {
        // A device that is gone has no parent to look at; its path tells.
        const char* path = udev_device_get_devpath(device);
        // Any devpath segment beginning "/usb" marks a USB port; the serial comes from the
        // property udev recorded for the device.
        e.usb = path != nullptr && std::string_view(path).find("/usb") != std::string_view::npos;
        if (const char* serial = udev_device_get_property_value(device, "ID_SERIAL_SHORT")) {
            e.usbSerial = serial;
        }
    }
    return e;
}

class UdevWatch final : public AdapterWatch {
  public:
    UdevWatch(UdevPtr<udev> udev, UdevPtr<udev_monitor> monitor, bool daemon)
        : udev_(std::move(udev)), monitor_(std::move(monitor)), daemon_(daemon) {}

    std::vector<AdapterEvent> Present() override {
        std::vector<AdapterEvent> present;
        // A scan that cannot be made or run gives an empty list, not an error.
        UdevPtr<udev_enumerate> scan(udev_enumerate_new(udev_.get()));
        if (!scan || udev_enumerate_add_match_subsystem(scan.get(), "tty") < 0 ||
            udev_enumerate_scan_devices(scan.get()) < 0) {
            return present;
        }
        for (udev_list_entry* entry = udev_enumerate_get_list_entry(scan.get()); entry != nullptr;
             entry = udev_list_entry_get_next(entry)) {
            UdevPtr<udev_device> device(
                udev_device_new_from_syspath(udev_.get(), udev_list_entry_get_name(entry)));
            if (!device) continue;
            AdapterEvent e = Describe(device.get(), AdapterEvent::Action::kAdded);
            if (!e.node.empty()) present.push_back(std::move(e));
        }
        return present;
    }

    // Non-blocking since Start, so a select or poll on it pairs with Take.
    int Descriptor() const override { return udev_monitor_get_fd(monitor_.get()); }

    std::vector<AdapterEvent> Take() override {
        std::vector<AdapterEvent> events;
        // The descriptor does not block: null when nothing more waits.
        while (UdevPtr<udev_device> device{udev_monitor_receive_device(monitor_.get())}) {
            const char* action = udev_device_get_action(device.get());
            // An event without an action cannot be classed and is skipped.
            if (action == nullptr) continue;
            const std::string_view what(action);
            AdapterEvent::Action kind;
            if (what == "add") {
                kind = AdapterEvent::Action::kAdded;
            } else if (what == "remove") {
                kind = AdapterEvent::Action::kRemoved;
            } else {
                // Only add and remove matter; "change" and every other action are passed over.
                continue;
            }
            AdapterEvent e = Describe(device.get(), kind);
            if (!e.node.empty()) events.push_back(std::move(e));
        }
        return events;
    }

    std::string Source() const override {
        return daemon_ ? "udev" : "kernel events: no udev daemon";
    }
    // Without the daemon, no device links are made, so kernel events carry no stable names.
    bool StableNames() const override { return daemon_; }

  private:
    UdevPtr<udev> udev_;
    UdevPtr<udev_monitor> monitor_;
    bool daemon_;
};

// Lines of a FIFO: "present NODE [STABLE-NAME...]" (written before the
// start), "add NODE [STABLE-NAME...]", "remove NODE".
class ScriptWatch final : public AdapterWatch {
  public:
    explicit ScriptWatch(UniqueFd fd) : fd_(std::move(fd)) {}

    int Descriptor() const override { return fd_.get(); }
    std::string Source() const override { return "a script"; }

    std::vector<AdapterEvent> Present() override { return Read(true); }
    std::vector<AdapterEvent> Take() override { return Read(false); }

  private:
    // Reads until the FIFO gives -1 (empty, non-blocking) or 0, then turns each complete line into
    // an event; text after the last newline stays in pending_ for the next call.
    std::vector<AdapterEvent> Read(bool present) {
        char buffer[1024];
        for (;;) {
            const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
            if (n <= 0) break;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
        std::vector<AdapterEvent> events;
        std::size_t newline;
        while ((newline = pending_.find('\n')) != std::string::npos) {
            std::vector<std::string> words;
            const std::string line = pending_.substr(0, newline);
            // The start's adapters come first; what follows waits for Take.
            if (present && line.rfind("present ", 0) != 0) break;
            pending_.erase(0, newline + 1);
            // Splits on single spaces and drops the empty words that repeated spaces leave: "add
            // A" gives "add" and "A".
            for (std::size_t at = 0; at < line.size();) {
                const std::size_t end = std::min(line.find(' ', at), line.size());
                if (end > at) words.push_back(line.substr(at, end - at));
                at = end + 1;
            }
            // A line without a node is dropped, as is an empty line.
            if (words.size() < 2) continue;
            const bool known = words[0] == "add" || words[0] == "remove" || words[0] == "present";
            // What was there at the start is told at the start only.
            if (!known || (words[0] == "present" && !present)) continue;
            AdapterEvent e;
            // "present" and "add" both become kAdded.
            e.action = words[0] == "remove" ? AdapterEvent::Action::kRemoved
                                            : AdapterEvent::Action::kAdded;
            e.node = words[1];
            e.stableNames.assign(words.begin() + 2, words.end());
            // Every scripted adapter counts as USB, and its usbSerial stays empty.
            e.usb = true;
            events.push_back(std::move(e));
        }
        return events;
    }

    UniqueFd fd_;
    std::string pending_;
};

}  // namespace

std::unique_ptr<AdapterWatch> AdapterWatch::Start(std::string& error) {
    UdevPtr<udev> context(udev_new());
    if (!context) {
        error = "cannot reach the system's device events (udev_new failed)";
        return nullptr;
    }
    // Without the daemon, udev's own group stays silent: the kernel's
    // events tell the same but for the stable names.
    const bool daemon = ::access(kUdevControl, F_OK) == 0;
    UdevPtr<udev_monitor> monitor(
        udev_monitor_new_from_netlink(context.get(), daemon ? "udev" : "kernel"));
    if (!monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor.get()) < 0) {
        // errno is whatever the failing step left; when it is zero, the fixed text is shown
        // instead.
        error = std::string("cannot listen to the system's device events: ") +
                (errno != 0 ? std::strerror(errno) : "udev monitor failed");
        return nullptr;
    }
    const int fd = udev_monitor_get_fd(monitor.get());
    const int flags = ::fcntl(fd, F_GETFL);
    // Without this, Take's receive loop would wait for the next event instead of returning null.
    // If F_GETFL fails, the descriptor is left as it is.
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return std::make_unique<UdevWatch>(std::move(context), std::move(monitor), daemon);
}

std::unique_ptr<AdapterWatch> AdapterWatch::FromScript(const std::string& path,
                                                       std::string& error) {
    // Read and write: the FIFO never reads as ended between two writers.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<ScriptWatch>(std::move(fd));
}

}  // namespace velstro::platform
