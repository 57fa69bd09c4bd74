/*
 * Plays the host side of the boot and upload conversation against a simulated device, on the slave
 * end of its terminal. Read is the only way bytes come in: it polls with a bound and tells a byte,
 * a time-out and a hang-up apart. WaitFor, Boot, AwaitReady and SendFrame build on it and store
 * the kind of their last read in last_. Play runs Boot, then AwaitReady, then frames 1 to
 * kBlockCount in order, and copies last_ and the name of the failing step into its result.
 */
#include "tests/sim/test_host.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "sim/frame_check.h"
#include "sim/protocol_bytes.h"

namespace velstro::sim::testing {

using namespace protocol;

// The 12-byte header holds four 0xFF marks, a zero, the last-frame flag, three zeros, the low byte
// of the number, and the data length high byte first. After the data come the 16-bit ByteSum, high
// byte first, and a 0xFF end mark, so a 512-byte block gives length bytes 0x02 0x00 and a 527-byte
// frame.
std::vector<std::uint8_t> BuildFrame(std::span<const std::uint8_t> data, int number, bool last) {
    std::vector<std::uint8_t> frame = {0xFF,
                                       0xFF,
                                       0xFF,
                                       0xFF,
                                       0x00,
                                       static_cast<std::uint8_t>(last ? 1 : 0),
                                       0x00,
                                       0x00,
                                       0x00,
                                       static_cast<std::uint8_t>(number & 0xFF),
                                       static_cast<std::uint8_t>(data.size() >> 8),
                                       static_cast<std::uint8_t>(data.size() & 0xFF)};
    // Room first: GCC 12 at -O2 misreads an insert that grows the vector.
    frame.reserve(frame.size() + data.size() + 3);
    frame.insert(frame.end(), data.begin(), data.end());
    const std::uint16_t sum = ByteSum(data);
    frame.push_back(static_cast<std::uint8_t>(sum >> 8));
    frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    frame.push_back(0xFF);
    return frame;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        char cell[4];
        // Each cell holds two hex digits, a space and the terminating null, hence four bytes.
        std::snprintf(cell, sizeof cell, "%02X ", b);
        text += cell;
    }
    return text.empty() ? "(nothing)" : text;
}

TestHost::TestHost(const std::string& slavePath)
    : fd_(::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
    termios mode{};
    // If open or tcgetattr fails, the mode is left as it is; ok() reports only whether the open
    // failed.
    if (fd_.valid() && ::tcgetattr(fd_.get(), &mode) == 0) {
        ::cfmakeraw(&mode);
        ::tcsetattr(fd_.get(), TCSANOW, &mode);
    }
}

void TestHost::Write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            continue;
        }
        // Any error other than a full buffer or an interrupt ends the write with the rest unsent,
        // and the caller is not told.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        pollfd p{fd_.get(), POLLOUT, 0};
        // Waits up to 2 s for room; on a time-out, a hang-up or an error, the rest is dropped.
        if (::poll(&p, 1, 2000) <= 0 || (p.revents & (POLLHUP | POLLERR)) != 0) return;
    }
}

HostRead TestHost::Read(std::chrono::milliseconds timeout) {
    pollfd p{fd_.get(), POLLIN, 0};
    // A poll time-out or failure returns the default HostRead, which has kind kTimeout.
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return {};
    std::uint8_t byte = 0;
    // One byte per call, so each byte gets its own deadline.
    ssize_t n = ::read(fd_.get(), &byte, 1);
    if (n == 1) return {HostRead::Kind::kByte, byte};
    // A hung-up terminal reads as end of file or EIO, and polls as POLLHUP.
    if (n == 0 || errno == EIO || (p.revents & POLLHUP) != 0) return {HostRead::Kind::kHangUp};
    // Any other read error counts as a time-out.
    return {};
}

bool TestHost::WaitFor(std::uint8_t byte, std::vector<std::uint8_t>* skipped) {
    for (;;) {
        HostRead r = Read();
        last_ = r.kind;
        // Each byte gets a full timeout_, so a steady run of other bytes keeps the wait going past
        // one time-out.
        if (r.kind != HostRead::Kind::kByte) return false;
        if (r.byte == byte) return true;
        if (skipped) skipped->push_back(r.byte);
    }
}

std::vector<std::uint8_t> TestHost::ReadUntilQuiet(std::chrono::milliseconds quiet) {
    std::vector<std::uint8_t> bytes;
    // The loop ends at the first read that brings no byte; a hang-up ends it the same way a quiet
    // line does.
    for (HostRead r = Read(quiet); r.kind == HostRead::Kind::kByte; r = Read(quiet)) {
        bytes.push_back(r.byte);
    }
    return bytes;
}

bool TestHost::Boot(std::span<const std::uint8_t> loader, std::string* where) {
    auto fail = [&](std::string step) {
        if (where) *where = std::move(step);
        return false;
    };
    // Like the host: a probe, and another after every read that brings no
    // 0x00; bounded here by the host's time-out.
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        Write(kBitRateProbe);
        ++probes_;
        HostRead r = Read(10ms);
        last_ = r.kind;
        if (r.kind == HostRead::Kind::kHangUp) return fail("sync");
        // Any other byte, or a read with nothing, leads to another probe on the next pass.
        answered = r.kind == HostRead::Kind::kByte && r.byte == kBitRateProbe;
    }
    if (!answered) return fail("sync");
    Write(kBootRequest);
    if (!WaitFor(kBootAnswer)) return fail("after-sync");
    // The length goes high byte first, and each byte must echo before the next is sent; a 300-byte
    // loader sends 0x01 0x2C. A missing length echo is reported as "loader:0", and a missing echo
    // of loader byte i as "loader:" followed by i+1.
    const std::uint8_t length[2] = {static_cast<std::uint8_t>(loader.size() >> 8),
                                    static_cast<std::uint8_t>(loader.size() & 0xFF)};
    for (std::uint8_t b : length) {
        Write(b);
        if (!WaitFor(b)) return fail("loader:0");
    }
    for (std::size_t i = 0; i < loader.size(); ++i) {
        Write(loader[i]);
        if (!WaitFor(loader[i])) return fail("loader:" + std::to_string(i + 1));
    }
    if (!WaitFor(kBootAnswer)) return fail("loader end");
    return true;
}

bool TestHost::AwaitReady(std::vector<std::uint8_t>* report) {
    return WaitFor(kReady, report);
}

bool TestHost::SendFrame(std::span<const std::uint8_t> image, int number,
                         std::vector<std::uint8_t>* answer) {
    // Frames are numbered from 1, and frame k carries image bytes from (k-1)*kBlockSize, so the
    // image must hold kBlockCount*kBlockSize bytes.
    const bool last = number == kBlockCount;
    Write(BuildFrame(image.subspan((number - 1) * kBlockSize, kBlockSize), number, last));
    if (last) {
        // The last frame has no single answer byte: whatever comes before the line goes quiet is
        // its reply, and the call always succeeds.
        std::vector<std::uint8_t> reply = ReadUntilQuiet();
        if (answer) *answer = reply;
        return true;
    }
    HostRead r = Read();
    last_ = r.kind;
    if (r.kind != HostRead::Kind::kByte) return false;
    if (answer) answer->push_back(r.byte);
    // kGoAhead alone accepts the frame; kChecksumMark must be followed by four more bytes, and any
    // other first byte fails the frame.
    if (r.byte == kGoAhead) return true;
    if (r.byte != kChecksumMark) return false;
    for (int i = 0; i < 4; ++i) {
        r = Read();
        last_ = r.kind;
        if (r.kind != HostRead::Kind::kByte) return false;
        if (answer) answer->push_back(r.byte);
    }
    return true;
}

HostResult TestHost::Play(std::span<const std::uint8_t> loader,
                          std::span<const std::uint8_t> image) {
    HostResult result;
    auto stop = [&](std::string where) {
        result.stoppedAt = std::move(where);
        result.last = last_;
        return result;
    };
    std::string where;
    if (!Boot(loader, &where)) return stop(where);
    if (!AwaitReady(&result.report)) {
        // If the skipped bytes end with kReportLast, the erase report was complete and the failure
        // lies before 'R'; otherwise it lies in the erase.
        bool reported = !result.report.empty() && result.report.back() == kReportLast;
        return stop(reported ? "before-ready" : "erase");
    }
    for (int k = 1; k < kBlockCount; ++k) {
        if (!SendFrame(image, k)) return stop("frame:" + std::to_string(k));
    }
    // Its result is not checked, since the last frame always returns true.
    SendFrame(image, kBlockCount, &result.reply);
    // After a short reply the line must stay up: a host still reads.
    if (Read(20ms).kind == HostRead::Kind::kHangUp) {
        last_ = HostRead::Kind::kHangUp;
        return stop("after-last-frame");
    }
    return result;
}

}  // namespace velstro::sim::testing
