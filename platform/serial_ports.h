#pragma once

#include <string>
#include <vector>

namespace velstro::platform {

// A serial port that this machine really has, with what the system says of it.
// Texts the system does not give stay empty.
struct SerialPortInfo {
    std::string path;          // the device to open, such as /dev/ttyUSB0 (COM12 on Windows)
    std::string name;          // the kernel's name, such as ttyUSB0 (COM12 on Windows)
    std::string driver;        // ftdi_sio, cp210x, cdc_acm, serial, ...
    std::string subsystem;     // usb-serial, usb, pnp, platform, amba, ...
    std::string usbVendorId;   // four hex digits, USB adapters only
    std::string usbProductId;  // four hex digits, USB adapters only
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    // The name udev keeps for the device whatever the order it was plugged
    // in, such as /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0.
    std::string stableName;
    // False when this user cannot open the port now; `whyNotOpenable` then
    // says why for a person (permission, held by another program).
    bool openable = true;
    std::string whyNotOpenable;
};

// The serial ports this machine has, sorted so that COM2 or ttyUSB2 comes
// before COM10 or ttyUSB10, each with whether this user can open it now,
// judged without opening it (an open can reset a board through its modem
// lines). Reads the system afresh on every call.
std::vector<SerialPortInfo> ListSerialPorts();

// One line for a person: the path, then driver, USB ids, manufacturer, product
// and serial number where known.
std::string DescribeSerialPort(const SerialPortInfo& port);

}  // namespace velstro::platform
