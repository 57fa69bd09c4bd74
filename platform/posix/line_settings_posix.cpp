/*
 * MakeDeviceLine sets a termios to raw 8-bit lines at 38400 bit/s, with no parity, one stop bit
 * and reads that never wait. LineDifference names, for a message, the first way a termios departs
 * from that, or returns an empty string when it finds none. It checks the speed first, then data
 * bits, parity, stop bits and the receiver, then each entry of kTranslations in order.
 */
#include "platform/posix/line_settings_posix.h"

namespace velstro::platform {

namespace {

// Each of these would change, drop or add bytes on their way.
struct Translation {
    // A member pointer to the flag word to test; any of these bits set counts as a difference.
    tcflag_t termios::*field;
    tcflag_t bits;
    const char* name;
};

constexpr Translation kTranslations[] = {
    {&termios::c_iflag, IXON | IXOFF | IXANY, "XON/XOFF flow control"},
    {&termios::c_iflag, ISTRIP, "stripping of the eighth bit"},
    {&termios::c_iflag, INLCR | IGNCR | ICRNL, "CR/LF translation"},
    {&termios::c_iflag, IGNBRK | BRKINT | PARMRK | INPCK, "break and parity marking"},
    {&termios::c_oflag, OPOST, "output processing"},
    {&termios::c_lflag, ICANON, "line-by-line input"},
    {&termios::c_lflag, ECHO | ECHONL, "echo"},
    {&termios::c_lflag, ISIG | IEXTEN, "control characters"},
};

}  // namespace

void MakeDeviceLine(termios& tio) {
    ::cfmakeraw(&tio);
    // Linux ports start with XON/XOFF on, which would swallow 0x11 and 0x13 of
    // the loader and the image.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // With VMIN and VTIME both 0, a read returns at once with what has arrived, or with 0 bytes.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
}

std::string LineDifference(const termios& tio) {
    speed_t out = ::cfgetospeed(&tio);
    speed_t in = ::cfgetispeed(&tio);
    // An input speed of 0 means "as the output".
    if (out != B38400 || (in != B38400 && in != B0)) {
        // The output speed wins: output B115200 gives "115200 bit/s" whatever the input, and
        // output B38400 with input B9600 gives "9600 bit/s".
        speed_t other = out != B38400 ? out : in;
        struct Rate {
            speed_t code;
            int bps;
        } constexpr kRates[] = {{B1200, 1200},     {B2400, 2400},    {B4800, 4800},
                                {B9600, 9600},     {B19200, 19200},  {B57600, 57600},
                                {B115200, 115200}, {B230400, 230400}};
        for (const Rate& r : kRates) {
            if (r.code == other) return std::to_string(r.bps) + " bit/s";
        }
        return "another bit rate";
    }
    if ((tio.c_cflag & CSIZE) != CS8) return "fewer than 8 data bits";
    if ((tio.c_cflag & PARENB) != 0) return "parity";
    if ((tio.c_cflag & CSTOPB) != 0) return "2 stop bits";
    if ((tio.c_cflag & CREAD) == 0) return "the receiver off";
    for (const Translation& t : kTranslations) {
        if ((tio.*t.field & t.bits) != 0) return t.name;
    }
    return {};
}

}  // namespace velstro::platform
