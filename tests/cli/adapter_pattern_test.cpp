// Which adapters a station flashes: glob patterns over an adapter's node and
// stable names, as fnmatch matches them, and every USB adapter without one.

#include "cli/adapter_pattern.h"

#include <gtest/gtest.h>

namespace {

using velstro::cli::AdapterChosen;
using velstro::cli::GlobMatches;

// Each case pairs a pattern and a text with the expected answer, covering exact names, '*', '?',
// sets with ranges and '!', a ']' first in a set, a '[' left open, a backslash escape and a '*'
// that must backtrack.
TEST(AdapterPattern, GlobMatchesAsFnmatchDoes) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // For "*-port0" on "usb-x-port0-port0", a '*' that stops at the first "-port0" leaves text
    // over, so it must take more and match the final one.
    const Case cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0", true},
        {"/dev/ttyUSB0", "/dev/ttyUSB01", false},
        {"/dev/ttyUSB*", "/dev/ttyUSB12", true},
        {"/dev/ttyUSB*", "/dev/ttyACM0", false},
        {"/dev/serial/by-id/usb-FTDI_*", "/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0",
         true},
        {"/dev/serial/by-id/usb-FTDI_*", "/dev/serial/by-id/usb-Silicon_Labs_CP2102-if00", false},
        // Without FNM_PATHNAME '*' crosses '/'.
        {"*FT232*", "/dev/serial/by-id/usb-FTDI_FT232R-if00", true},
        {"*", "", true},
        {"?", "", false},
        {"/dev/ttyUSB?", "/dev/ttyUSB7", true},
        {"/dev/ttyUSB?", "/dev/ttyUSB17", false},
        {"/dev/ttyUSB[0-3]", "/dev/ttyUSB2", true},
        {"/dev/ttyUSB[0-3]", "/dev/ttyUSB4", false},
        {"/dev/ttyUSB[!0-3]", "/dev/ttyUSB4", true},
        {"/dev/ttyUSB[!0-3]", "/dev/ttyUSB0", false},
        {"[]x]", "]", true},
        {"a[", "a[", true},  // a set left open is a '[' of its own
        {"a\\*", "a*", true},
        {"a\\*", "ab", false},
        {"*-port0", "usb-x-port0-port0", true},  // a '*' that must give back
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"**", "anything", true},
    };
    // EXPECT_EQ carries on after a failure, so one run reports every wrong case, each with its
    // pattern and text.
    for (const Case& c : cases) {
        EXPECT_EQ(GlobMatches(c.pattern, c.text), c.matches)
            << "pattern " << c.pattern << " on " << c.text;
    }
}

// With no patterns, any adapter marked usb is chosen; with patterns, a match on the node or on any
// stable name chooses it, USB or not.
TEST(AdapterPattern, AnAdapterIsChosenByItsNodeOrAStableName) {
    velstro::platform::AdapterEvent ftdi;
    ftdi.node = "/dev/ttyUSB0";
    // Only this by-path name contains "-usb-0:2:", so the "*-usb-0:2:*" case passes only if stable
    // names are searched.
    ftdi.stableNames = {"/dev/serial/by-id/usb-FTDI_FT232R_A5-if00-port0",
                        "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"};
    ftdi.usb = true;
    velstro::platform::AdapterEvent uart;
    // uart leaves usb unset, and the no-pattern case expects it not to be chosen.
    uart.node = "/dev/ttyS1";
    struct Case {
        std::vector<std::string> patterns;
        // A reference, so each case refers to ftdi or uart, which live as long as the array.
        const velstro::platform::AdapterEvent& adapter;
        bool chosen;
    };
    const Case cases[] = {
        {{}, ftdi, true},   // every USB adapter
        {{}, uart, false},  // but no built-in port
        {{"/dev/serial/by-id/usb-FTDI_*"}, ftdi, true},
        {{"*-usb-0:2:*"}, ftdi, true},
        {{"/dev/ttyUSB*"}, ftdi, true},
        {{"/dev/serial/by-id/usb-Prolific*"}, ftdi, false},
        {{"/dev/serial/by-id/usb-Prolific*", "/dev/ttyS*"}, uart, true},
    };
    // The message names the node and the pattern count, since a case has no name of its own.
    for (const Case& c : cases) {
        EXPECT_EQ(AdapterChosen(c.patterns, c.adapter), c.chosen)
            << c.adapter.node << " with " << c.patterns.size() << " patterns";
    }
}

}  // namespace
