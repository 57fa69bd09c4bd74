// The device's line, and what a driver that did not take it is told apart by.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/posix/line_settings_posix.h"

namespace {

using velstro::platform::LineDifference;
using velstro::platform::MakeDeviceLine;

// A port as a terminal leaves it: cooked, echoing, 9600 bit/s, 7E2.
termios TerminalLine() {
    // Starts from all-zero flags, so the line carries only the bits set below and no leftovers
    // from the host.
    termios tio{};
    // Turns on CR-to-LF translation, XON output flow control, eighth-bit stripping, parity
    // checking and break interrupts; MakeDeviceLine has to clear each of them for LineDifference
    // to come back empty.
    tio.c_iflag = ICRNL | IXON | ISTRIP | INPCK | BRKINT;
    tio.c_oflag = OPOST | ONLCR;
    // Sets 7 data bits, even parity (PARENB without PARODD) and 2 stop bits, each far from 8N1,
    // plus HUPCL, which the next test expects to survive.
    tio.c_cflag = CS7 | PARENB | CSTOPB | HUPCL;
    tio.c_lflag = ECHO | ECHOE | ICANON | ISIG | IEXTEN;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    return tio;
}

// MakeDeviceLine edits the termios in place. From a line this far off it must reach one that
// LineDifference accepts, while still keeping at least the port's own HUPCL setting.
TEST(DeviceLine, MadeFromATerminalLineItIsTakenAsIs) {
    termios tio = TerminalLine();
    MakeDeviceLine(tio);
    EXPECT_EQ(LineDifference(tio), "");
    EXPECT_NE(tio.c_cflag & HUPCL, 0u) << "expected the port's own hang-up setting kept";
}

// Each case plays a driver that puts back one setting after MakeDeviceLine ran. LineDifference
// must then name exactly that setting, in the wording given in kept.
TEST(DeviceLine, WhatADriverKeptIsNamed) {
    struct Case {
        const char* kept;
        std::function<void(termios&)> driver;
    } cases[] = {
        {"9600 bit/s", [](termios& t) { ::cfsetospeed(&t, B9600); }},
        {"115200 bit/s", [](termios& t) { ::cfsetispeed(&t, B115200); }},
        {"fewer than 8 data bits", [](termios& t) { t.c_cflag = (t.c_cflag & ~CSIZE) | CS7; }},
        {"parity", [](termios& t) { t.c_cflag |= PARENB; }},
        {"2 stop bits", [](termios& t) { t.c_cflag |= CSTOPB; }},
        {"the receiver off", [](termios& t) { t.c_cflag &= ~static_cast<tcflag_t>(CREAD); }},
        {"XON/XOFF flow control", [](termios& t) { t.c_iflag |= IXOFF; }},
        {"stripping of the eighth bit", [](termios& t) { t.c_iflag |= ISTRIP; }},
        {"CR/LF translation", [](termios& t) { t.c_iflag |= ICRNL; }},
        {"output processing", [](termios& t) { t.c_oflag |= OPOST; }},
        {"line-by-line input", [](termios& t) { t.c_lflag |= ICANON; }},
        {"echo", [](termios& t) { t.c_lflag |= ECHO; }},
        {"control characters", [](termios& t) { t.c_lflag |= ISIG; }},
    };
    // Each pass rebuilds the line from scratch, so one case's change cannot reach the next. For
    // example, the CS7 case clears CSIZE before setting CS7, and only "fewer than 8 data bits" may
    // be reported.
    for (const auto& c : cases) {
        termios tio = TerminalLine();
        MakeDeviceLine(tio);
        c.driver(tio);
        EXPECT_EQ(LineDifference(tio), c.kept);
    }
}

}  // namespace
