#include "platform/posix/serial_ports_linux.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/posix/node_access.h"

namespace velstro::platform {

namespace {

namespace fs = std::filesystem;

std::string Trimmed(std::string text) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

// A sysfs attribute is one short line; empty when it is not there.
std::string ReadAttribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    return Trimmed(line);
}

// sysfs names a device's driver and subsystem by a link to it; the link's last
// part is the name.
std::string LinkName(const fs::path& link) {
    std::error_code ec;
    fs::path target = fs::read_symlink(link, ec);
    return ec ? std::string() : target.filename().string();
}

// DEVNAME of the uevent file, which is the node's path under /dev; the
// kernel's name when the file says nothing.
std::string DeviceNodeName(const fs::path& ttyDir, const std::string& name) {
    std::ifstream in(ttyDir / "uevent");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("DEVNAME=", 0) == 0) return Trimmed(line.substr(8));
    }
    return name;
}

// The 8250 driver registers a fixed number of ports whether or not a UART is
// there; those without one have the type 0 (unknown) and cannot be opened.
bool HasNoUart(const fs::path& ttyDir, const std::string& driver) {
    std::string type = ReadAttribute(ttyDir / "type");
    if (!type.empty()) return type == "0";
    return driver == "serial8250";
}

void ReadUsbDetails(fs::path device, const std::string& subsystem, SerialPortInfo& info) {
    // usb-serial sits under the USB interface, cdc_acm is the interface; the
    // ids and strings belong to the USB device above the interface.
    if (subsystem == "usb-serial")
        device = device.parent_path();
    else if (subsystem != "usb")
        return;
    for (int up = 0; up < 3 && device.has_relative_path(); ++up) {
        device = device.parent_path();
        std::string vendor = ReadAttribute(device / "idVendor");
        if (vendor.empty()) continue;
        info.usbVendorId = vendor;
        info.usbProductId = ReadAttribute(device / "idProduct");
        info.manufacturer = ReadAttribute(device / "manufacturer");
        info.product = ReadAttribute(device / "product");
        info.serialNumber = ReadAttribute(device / "serial");
        return;
    }
}

std::optional<SerialPortInfo> ReadPort(const fs::directory_entry& entry, const fs::path& devRoot) {
    std::error_code ec;
    const fs::path& ttyDir = entry.path();
    // Terminals without a device link are virtual: consoles, pseudo-terminals.
    fs::path device = fs::canonical(ttyDir / "device", ec);
    if (ec) return std::nullopt;
    // Newer kernels put serial-base port and controller nodes between the tty
    // and the hardware: the driver that matters is above them.
    for (int up = 0; up < 4 && LinkName(device / "subsystem") == "serial-base"; ++up) {
        device = device.parent_path();
    }
    SerialPortInfo info;
    info.name = entry.path().filename().string();
    info.subsystem = LinkName(device / "subsystem");
    info.driver = LinkName(device / "driver");
    if (HasNoUart(ttyDir, info.driver)) return std::nullopt;
    info.path = (devRoot / DeviceNodeName(ttyDir, info.name)).string();
    if (!fs::exists(fs::symlink_status(info.path, ec))) return std::nullopt;
    ReadUsbDetails(device, info.subsystem, info);
    return info;
}

// A node that some process holds a lock on (flock, POSIX or open-file lock),
// as /proc/locks lists them: that program has the port, and our open would
// find it busy.
struct HeldNode {
    dev_t device = 0;
    ino_t inode = 0;
    long pid = 0;
};

std::vector<HeldNode> ReadHeldNodes(const fs::path& locksFile) {
    // "1: FLOCK  ADVISORY  WRITE 1234 00:05:567 0 EOF"; a process that waits
    // for a lock has "->" after the number and holds nothing.
    std::vector<HeldNode> held;
    std::ifstream in(locksFile);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, where;
        long pid = 0;
        if (!(fields >> number >> kind) || kind == "->") continue;
        if (!(fields >> mode >> access >> pid >> where)) continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        held.push_back({makedev(major, minor), static_cast<ino_t>(inode), pid});
    }
    return held;
}

// "held by another program (minicom, process 1234)", or empty when free.
std::string HolderOf(const std::string& path, const std::vector<HeldNode>& held) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    for (const auto& h : held) {
        if (h.device != st.st_dev || h.inode != st.st_ino) continue;
        if (h.pid <= 0) return "held by another program";
        std::string name = ReadAttribute(fs::path("/proc") / std::to_string(h.pid) / "comm");
        return "held by another program (" + (name.empty() ? "" : name + ", ") + "process " +
               std::to_string(h.pid) + ")";
    }
    return {};
}

// The first (by name) link under devRoot/serial/by-id that leads to `path`.
std::string StableNameOf(const fs::path& devRoot, const std::string& path) {
    std::error_code ec;
    fs::directory_iterator it(devRoot / "serial" / "by-id", ec);
    std::vector<std::string> names;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code same;
        if (it->is_symlink(same) && fs::equivalent(it->path(), path, same))
            names.push_back(it->path().string());
    }
    if (names.empty()) return {};
    return *std::min_element(names.begin(), names.end());
}

// ttyUSB2 before ttyUSB10: runs of digits compare by value.
bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t ei = i;
            std::size_t ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            std::string na = a.substr(i, ei - i);
            std::string nb = b.substr(j, ej - j);
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<SerialPortInfo> ListSerialPorts() {
    return ListSerialPortsUnder("/sys", "/dev");
}

std::vector<SerialPortInfo> ListSerialPortsUnder(const std::string& sysfsRoot,
                                                 const std::string& devRoot) {
    std::vector<SerialPortInfo> ports;
    std::error_code ec;
    fs::directory_iterator it(fs::path(sysfsRoot) / "class" / "tty", ec);
    if (ec) return ports;
    const Caller caller = ThisProcess();
    const std::vector<HeldNode> held = ReadHeldNodes("/proc/locks");
    for (const auto& entry : it) {
        auto port = ReadPort(entry, devRoot);
        if (!port) continue;
        port->stableName = StableNameOf(devRoot, port->path);
        std::vector<std::string> why;
        const NodeAccess access = CheckNodeAccess(port->path, caller);
        if (!access.allowed) why.push_back("permission: " + DescribeDenied(access));
        const std::string holder = HolderOf(port->path, held);
        if (!holder.empty()) why.push_back("busy: " + holder);
        port->openable = why.empty();
        for (const auto& w : why)
            port->whyNotOpenable += (port->whyNotOpenable.empty() ? "" : "; ") + w;
        ports.push_back(std::move(*port));
    }
    std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
        return NaturalLess(a.path, b.path);
    });
    return ports;
}

std::string DescribeSerialPort(const SerialPortInfo& port) {
    std::vector<std::string> parts;
    if (!port.driver.empty()) {
        parts.push_back(port.subsystem.empty() ? port.driver
                                               : port.driver + " (" + port.subsystem + ")");
    }
    if (!port.usbVendorId.empty())
        parts.push_back("USB " + port.usbVendorId + ":" + port.usbProductId);
    std::string names = port.manufacturer;
    if (!port.product.empty()) names += (names.empty() ? "" : " ") + port.product;
    if (!names.empty()) parts.push_back(names);
    if (!port.serialNumber.empty()) parts.push_back("serial number " + port.serialNumber);
    std::string line = port.path;
    for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? "  " : ", ") + parts[i];
    return line;
}

}  // namespace velstro::platform
