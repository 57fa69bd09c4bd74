/*
 * Builds a throwaway sysfs tree and /dev folder under /tmp and checks that ListSerialPortsUnder
 * reads them as it would read the real ones. The FakeSysfs fixture makes fresh roots in SetUp and
 * removes them in TearDown. Its helpers add device folders with subsystem and driver links, tty
 * class entries, USB strings and by-id links. Each test composes these and then calls the lister.
 * The tests cover which ports are listed and in what order, what is reported for each, stable
 * names and busy detection under flock, and the kinds of tty that are left out.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/serial_ports_linux.h"
#include "platform/unique_fd.h"

namespace {

namespace fs = std::filesystem;
namespace platform = velstro::platform;
using velstro::platform::ListSerialPortsUnder;
using velstro::platform::SerialPortInfo;

// A sysfs and a /dev of the test's own, laid out as the kernel lays them out.
class FakeSysfs : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the template
        // must be a writable array, and each run gets a folder of its own.
        char tmpl[] = "/tmp/velstro-sysfs-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        sys = root / "sys";
        dev = root / "dev";
        // The class/tty folder exists even before any port is added; NoTtyClassMeansNoPorts
        // deletes it to test its absence.
        fs::create_directories(sys / "class" / "tty");
        fs::create_directories(dev);
    }
    // remove_all deletes symlinks themselves and does not follow them, so the links the helpers
    // make never lead it outside root.
    void TearDown() override { fs::remove_all(root); }

    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        // The temporary ofstream writes and closes within this statement, and every file ends in a
        // newline as sysfs attributes do. For example, idVendor holds "0403\n" while the tests
        // expect "0403", so the lister must trim it.
        std::ofstream(file) << text << "\n";
    }
    // The device folder gets driver and subsystem links, named as the kernel
    // names them; their targets need not exist.
    void Device(const fs::path& dir, const std::string& subsystem, const std::string& driver) {
        fs::create_directories(dir);
        // The link targets never exist; the expected driver and subsystem values are the last
        // component of the link text, e.g. ftdi_sio from ../bus/usb-serial/drivers/ftdi_sio.
        fs::create_symlink("../bus/" + subsystem, dir / "subsystem");
        // An empty driver leaves the folder with a subsystem link only.
        if (!driver.empty())
            fs::create_symlink("../bus/" + subsystem + "/drivers/" + driver, dir / "driver");
    }
    // /sys/class/tty/<name>, with a device link when the port has hardware,
    // and a node under /dev.
    fs::path Tty(const std::string& name, const fs::path& device, const std::string& type = "") {
        // The real folder lives under devices/ttys and the class entry links to it, as
        // /sys/class/tty entries point into the devices tree.
        fs::path dir = sys / "devices" / "ttys" / name;
        fs::create_directories(dir);
        // Every fake port shares the same MAJOR and MINOR values and differs only in DEVNAME, so
        // nothing here depends on the numbers being distinct.
        Write(dir / "uevent", "MAJOR=188\nMINOR=0\nDEVNAME=" + name);
        // The tests pass "0" for a placeholder port, a nonzero value for a real UART, and an empty
        // string to write no type file at all.
        if (!type.empty()) Write(dir / "type", type);
        // The device link is an absolute path into the fake tree; a tty without one is treated as
        // virtual and left out.
        if (!device.empty()) fs::create_symlink(device, dir / "device");
        fs::create_directory_symlink(dir, sys / "class" / "tty" / name);
        // The /dev node is a plain empty file, which is enough for open and flock; deleting it
        // makes the lister skip the port.
        Write(dev / name, "");
        return dir;
    }
    // A USB device 1-<n> with its strings and one interface 1-<n>:1.0.
    fs::path UsbInterface(int n, const std::string& vendor, const std::string& product,
                          const std::string& maker, const std::string& name,
                          const std::string& serial, const std::string& interfaceDriver) {
        // Each n gets its own device 1-<n> under one root hub, usb1; the tty's device link, or the
        // tty's own device folder, sits at or below the interface returned.
        fs::path usb = sys / "devices" / "pci0000:00" / "usb1" / ("1-" + std::to_string(n));
        Device(usb, "usb", "usb");
        Write(usb / "idVendor", vendor);
        Write(usb / "idProduct", product);
        Write(usb / "manufacturer", maker);
        Write(usb / "product", name);
        // With no serial file, a port reports an empty serialNumber, as the CP2102 case expects.
        if (!serial.empty()) Write(usb / "serial", serial);
        fs::path iface = usb / ("1-" + std::to_string(n) + ":1.0");
        // The parent device is bound to the generic usb driver and the interface to the chip's
        // driver. When a tty links straight to the interface, as cdc_acm does, that interface
        // driver is the one reported.
        Device(iface, "usb", interfaceDriver);
        return iface;
    }

    // udev's stable name for a port: a relative link under /dev/serial/by-id.
    void ById(const std::string& name, const std::string& node) {
        fs::create_directories(dev / "serial" / "by-id");
        // The target ../../<node> resolves from dev/serial/by-id back to dev/<node>, so the link
        // must be resolved against its own folder to match a port.
        fs::create_symlink("../../" + node, dev / "serial" / "by-id" / name);
    }

    fs::path root, sys, dev;
};

TEST_F(FakeSysfs, ListsThePortsWithHardwareAndWhatTheSystemSaysOfThem) {
    fs::path ftdi =
        UsbInterface(2, "0403", "6001", "FTDI", "FT232R USB UART", "A50285BI", "ftdi_sio");
    Device(ftdi / "ttyUSB0", "usb-serial", "ftdi_sio");
    Tty("ttyUSB0", ftdi / "ttyUSB0");
    fs::path cp =
        UsbInterface(3, "10c4", "ea60", "Silicon Labs", "CP2102 USB to UART", "", "cp210x");
    Device(cp / "ttyUSB10", "usb-serial", "cp210x");
    Tty("ttyUSB10", cp / "ttyUSB10");
    // Device's create_directories makes 1-4 and 1-4:1.0 as bare folders with no links or USB
    // strings, yet this port is still expected in the list.
    Device(cp.parent_path().parent_path() / "1-4" / "1-4:1.0" / "ttyUSB2", "usb-serial", "pl2303");
    Tty("ttyUSB2", cp.parent_path().parent_path() / "1-4" / "1-4:1.0" / "ttyUSB2");
    fs::path acm = UsbInterface(5, "2e8a", "000a", "Raspberry Pi", "Pico", "E6616407E3", "cdc_acm");
    // The tty links to the USB interface itself with no usb-serial device between, so the reported
    // subsystem is usb and the USB strings come from the interface's parent.
    Tty("ttyACM0", acm);
    // A board UART, and a PC's built-in UART behind serial-base nodes as
    // newer kernels put them.
    Device(sys / "devices" / "platform" / "fe201000.serial", "amba", "uart-pl011");
    // A platform device with no USB ancestor, so all USB fields stay empty.
    Tty("ttyAMA0", sys / "devices" / "platform" / "fe201000.serial");
    fs::path pnp = sys / "devices" / "pnp0" / "00:04";
    Device(pnp, "pnp", "serial");
    Device(pnp / "00:04:0", "serial-base", "ctrl");
    Device(pnp / "00:04:0" / "00:04:0.0", "serial-base", "port");
    // The link points at a serial-base port node, but the expected driver and subsystem, serial
    // and pnp, are those of the pnp device two levels up, so serial-base ancestors must be
    // skipped.
    Tty("ttyS0", pnp / "00:04:0" / "00:04:0.0", "4");

    auto ports = ListSerialPortsUnder(sys.string(), dev.string());

    std::vector<std::string> paths;
    for (const auto& p : ports) paths.push_back(p.path);
    std::string d = dev.string() + "/";
    // The order is by name with digit runs compared as numbers: ttyUSB2 comes before ttyUSB10, and
    // ttyACM0, ttyAMA0 and ttyS0 come before ttyUSB by their letters.
    EXPECT_EQ(paths, (std::vector<std::string>{d + "ttyACM0", d + "ttyAMA0", d + "ttyS0",
                                               d + "ttyUSB0", d + "ttyUSB2", d + "ttyUSB10"}));
    // Returns a copy of the first port with that name, or an empty SerialPortInfo, whose empty
    // fields then fail the checks below with the name in the message.
    auto find = [&](const std::string& name) {
        for (const auto& p : ports) {
            if (p.name == name) return p;
        }
        return SerialPortInfo{};
    };
    struct Expected {
        std::string name, driver, subsystem, vendor, product, maker, productName, serial;
    } expected[] = {
        {"ttyUSB0", "ftdi_sio", "usb-serial", "0403", "6001", "FTDI", "FT232R USB UART",
         "A50285BI"},
        {"ttyUSB10", "cp210x", "usb-serial", "10c4", "ea60", "Silicon Labs", "CP2102 USB to UART",
         ""},
        {"ttyACM0", "cdc_acm", "usb", "2e8a", "000a", "Raspberry Pi", "Pico", "E6616407E3"},
        {"ttyAMA0", "uart-pl011", "amba", "", "", "", "", ""},
        {"ttyS0", "serial", "pnp", "", "", "", "", ""},
    };
    for (const auto& e : expected) {
        SerialPortInfo p = find(e.name);
        EXPECT_EQ(p.driver, e.driver) << e.name;
        EXPECT_EQ(p.subsystem, e.subsystem) << e.name;
        EXPECT_EQ(p.usbVendorId, e.vendor) << e.name;
        EXPECT_EQ(p.usbProductId, e.product) << e.name;
        EXPECT_EQ(p.manufacturer, e.maker) << e.name;
        EXPECT_EQ(p.product, e.productName) << e.name;
        EXPECT_EQ(p.serialNumber, e.serial) << e.name;
    }
    // The description is the path, two spaces, the driver with the subsystem in parentheses, then
    // USB vendor:product, manufacturer and product, and the serial number, joined by commas.
    EXPECT_EQ(velstro::platform::DescribeSerialPort(find("ttyUSB0")),
              d + "ttyUSB0  ftdi_sio (usb-serial), USB 0403:6001, FTDI FT232R USB UART, serial "
                  "number A50285BI");
}

TEST_F(FakeSysfs, PortsCarryTheirStableNameAndWhoHoldsThem) {
    // Two FTDI adapters on devices 1-2 and 1-3: ttyUSB0 with sysfs serial A50280 and ttyUSB1 with
    // A50281.
    for (int n : {0, 1}) {
        fs::path usb = UsbInterface(2 + n, "0403", "6001", "FTDI", "FT232R USB UART",
                                    "A5028" + std::to_string(n), "ftdi_sio");
        std::string tty = "ttyUSB" + std::to_string(n);
        Device(usb / tty, "usb-serial", "ftdi_sio");
        Tty(tty, usb / tty);
    }
    fs::path acm = UsbInterface(5, "2e8a", "000a", "Raspberry Pi", "Pico", "E6616407E3", "cdc_acm");
    Tty("ttyACM0", acm);
    // Plugged in the other order, the numbers swap; the stable names stay.
    ById("usb-FTDI_FT232R_USB_UART_A50281-if00-port0", "ttyUSB0");
    ById("usb-FTDI_FT232R_USB_UART_A50280-if00-port0", "ttyUSB1");
    ById("usb-Raspberry_Pi_Pico_E6616407E3-if00", "ttyACM0");
    // Its node does not exist, so it must neither add a port nor attach to one.
    ById("usb-Gone_Adapter_0001-if00-port0", "ttyUSB9");  // dangles: matches nothing
    // Another program holds ttyACM0 with flock, as a terminal program would.
    platform::UniqueFd holder(::open((dev / "ttyACM0").c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(holder.valid());
    ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);

    auto ports = ListSerialPortsUnder(sys.string(), dev.string());

    const std::string byId = dev.string() + "/serial/by-id/";
    // The holder is this test process, so the reason names the test binary and its own pid.
    const std::string self = "process " + std::to_string(::getpid());
    struct Expected {
        std::string name, stableName;
        bool openable;
        std::string why;
    } expected[] = {
        {"ttyACM0", byId + "usb-Raspberry_Pi_Pico_E6616407E3-if00", false,
         "busy: held by another program (platform_tests, " + self + ")"},
        {"ttyUSB0", byId + "usb-FTDI_FT232R_USB_UART_A50281-if00-port0", true, ""},
        {"ttyUSB1", byId + "usb-FTDI_FT232R_USB_UART_A50280-if00-port0", true, ""},
    };
    // Only the three ports with hardware come back, in name order; the dangling link adds nothing.
    ASSERT_EQ(ports.size(), std::size(expected));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const auto& e = expected[i];
        EXPECT_EQ(ports[i].name, e.name);
        EXPECT_EQ(ports[i].stableName, e.stableName) << e.name;
        EXPECT_EQ(ports[i].openable, e.openable) << e.name;
        EXPECT_EQ(ports[i].whyNotOpenable, e.why) << e.name;
    }

    // Closing the descriptor drops the flock; ttyACM0 sorts first, so front() is that port.
    holder.reset();
    EXPECT_TRUE(ListSerialPortsUnder(sys.string(), dev.string()).front().openable)
        << "a port is free again once its holder lets go";
}

TEST_F(FakeSysfs, LeavesOutPortsWithoutAUartAndVirtualTerminals) {
    // The 8250 driver's placeholder ports: type 0, or no type at all.
    fs::path platform8250 = sys / "devices" / "platform" / "serial8250";
    Device(platform8250, "platform", "serial8250");
    Device(platform8250 / "serial8250:0", "serial-base", "ctrl");
    Device(platform8250 / "serial8250:0" / "serial8250:0.1", "serial-base", "port");
    // A placeholder reached through the serial-base chain, with type 0.
    Tty("ttyS1", platform8250 / "serial8250:0" / "serial8250:0.1", "0");
    // No type file at all, under the same device folder that ttyS3 uses.
    Tty("ttyS2", platform8250);
    // A UART that the same driver does have: listed.
    Tty("ttyS3", platform8250, "4");
    // Virtual consoles have no device link.
    Tty("tty1", "");
    Tty("console", "");
    // A USB adapter whose node is missing under /dev cannot be opened.
    fs::path gone = UsbInterface(7, "0403", "6015", "FTDI", "FT231X", "", "ftdi_sio");
    Device(gone / "ttyUSB7", "usb-serial", "ftdi_sio");
    Tty("ttyUSB7", gone / "ttyUSB7");
    // The sysfs entry stays complete; only the /dev node is gone.
    fs::remove(dev / "ttyUSB7");

    std::vector<std::string> names;
    for (const auto& p : ListSerialPortsUnder(sys.string(), dev.string())) names.push_back(p.name);
    EXPECT_EQ(names, std::vector<std::string>{"ttyS3"});
}

TEST_F(FakeSysfs, NoTtyClassMeansNoPorts) {
    // This removes class/tty along with its parent; the lister then returns an empty list rather
    // than failing.
    fs::remove_all(sys / "class");
    EXPECT_TRUE(ListSerialPortsUnder(sys.string(), dev.string()).empty());
}

}  // namespace
