#include "platform/win32/line_settings_win32.h"

#include <string>

namespace velstro::platform {

void MakeDeviceLine(DCB& dcb) {
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = CBR_38400;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fParity = 0;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    // 0 matches the settings the device's own tools use, and costs nothing:
    // Windows knows only binary mode and takes 0 as binary.
    dcb.fBinary = 0;
    // Every byte value must pass both ways: the loader's bytes and the frames
    // hold 0x11 and 0x13, which software flow control would swallow or obey,
    // and 0x00, which fNull would drop. Flow control on CTS or DSR, or DSR
    // sensitivity, would stall or drop the line on a cable that does not
    // wire those pins.
    dcb.fOutX = 0;
    dcb.fInX = 0;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fDsrSensitivity = 0;
    dcb.fNull = 0;
}

std::string LineDifference(const DCB& dcb, bool modemLinesKnown) {
    if (dcb.BaudRate != CBR_38400) return std::to_string(dcb.BaudRate) + " bit/s";
    if (dcb.ByteSize < 8) return "fewer than 8 data bits";
    if (dcb.ByteSize > 8) return std::to_string(dcb.ByteSize) + " data bits";
    if (dcb.Parity != NOPARITY) return "parity";
    if (dcb.StopBits == ONE5STOPBITS) return "1.5 stop bits";
    if (dcb.StopBits != ONESTOPBIT) return "2 stop bits";
    if (dcb.fOutX != 0 || dcb.fInX != 0) return "XON/XOFF flow control";
    if (dcb.fOutxCtsFlow != 0 || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) {
        return "RTS/CTS flow control";
    }
    if (dcb.fOutxDsrFlow != 0 || dcb.fDtrControl == DTR_CONTROL_HANDSHAKE) {
        return "DTR/DSR flow control";
    }
    if (dcb.fDsrSensitivity != 0) return "DSR sensitivity";
    if (dcb.fNull != 0) return "null stripping";
    if (dcb.fRtsControl == RTS_CONTROL_TOGGLE) return "RTS toggled with each write";
    if (!modemLinesKnown) return {};
    if (dcb.fDtrControl != DTR_CONTROL_DISABLE) return "DTR on";
    if (dcb.fRtsControl != RTS_CONTROL_ENABLE) return "RTS off";
    return {};
}

}  // namespace velstro::platform
