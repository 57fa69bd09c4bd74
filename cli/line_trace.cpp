/*
 * Formats the engine's callbacks into timestamped lines held in pending_ under mutex_. Each On*
 * method builds its line with Stamp and hands it to Add. Take swaps out all the text gathered so
 * far, so the caller writes it outside the lock. DumpLine renders bytes as hex and printable
 * characters for the written and read callbacks.
 */
#include "cli/line_trace.h"

#include <algorithm>

#include "cli/terminal_text.h"
#include "engine/phase_text.h"

namespace velstro::cli {

namespace {

constexpr std::size_t kBytesPerLine = 16;
// Where the bytes of a continued dump line start: under the first one's.
const std::string kContinued(15, ' ');

}  // namespace

std::string DumpLine(const std::uint8_t* data, std::size_t count) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string hex;
    std::string chars;
    for (std::size_t i = 0; i < count; ++i) {
        hex += ' ';
        hex += kHex[data[i] >> 4];
        hex += kHex[data[i] & 0xF];
        chars += data[i] >= 0x20 && data[i] < 0x7F ? static_cast<char>(data[i]) : '.';
    }
    // Pads the hex to 48 columns, three per byte, so that the character column starts at the same
    // place on a short line; callers pass at most 16 bytes.
    hex.resize(kBytesPerLine * 3, ' ');
    return hex + "  |" + chars + "|";
}

std::string LineTrace::Stamp() const {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_);
    char buffer[32];
    // Whole seconds take six columns, then the microseconds six digits: 1,234,567 µs gives "
    // 1.234567  ".
    std::snprintf(buffer, sizeof buffer, "%6lld.%06lld  ",
                  static_cast<long long>(us.count() / 1000000),
                  static_cast<long long>(us.count() % 1000000));
    return buffer;
}

void LineTrace::Add(const std::string& line) {
    platform::MutexLock lock(mutex_);
    pending_ += line;
    pending_ += '\n';
}

void LineTrace::OnPortOpened(const std::string& path, const std::string& settings) {
    Add(Stamp() + "port " + ShownText(path, false) + " opened" +
        (settings.empty() ? "" : ": " + settings));
}

void LineTrace::OnJobFiles(std::size_t loaderBytes, std::size_t imageBytes) {
    Add(Stamp() + "files read: loader " + std::to_string(loaderBytes) + " bytes, image " +
        std::to_string(imageBytes) + " bytes");
}

void LineTrace::OnNotice(const std::string& text) {
    Add(Stamp() + "warning: " + ShownText(text, false));
}

void LineTrace::OnPhase(int phase) {
    const char* text = PhaseText(phase);
    // A phase with no text shows only its number.
    Add(Stamp() + "phase " + std::to_string(phase) +
        (text != nullptr ? std::string(" \"") + text + "\"" : ""));
}

void LineTrace::OnWritten(const std::uint8_t* data, std::size_t count) {
    std::string lines = Stamp() + ">" + DumpLine(data, std::min(count, kBytesPerLine));
    // A write longer than 16 bytes continues on indented lines of 16: 40 bytes give lines of 16,
    // 16 and 8.
    for (std::size_t at = kBytesPerLine; at < count; at += kBytesPerLine) {
        lines += '\n' + kContinued + DumpLine(data + at, std::min(count - at, kBytesPerLine));
    }
    Add(lines);
}

void LineTrace::OnRead(std::uint8_t byte) {
    Add(Stamp() + "<" + DumpLine(&byte, 1));
}

void LineTrace::OnMessage(const std::string& text, engine::MessageKind kind) {
    std::string shown = ShownText(text, false);
    Add(Stamp() + (kind == engine::MessageKind::kInformation ? "information: " : "error: ") +
        shown);
}

void LineTrace::Note(const std::string& text) {
    Add(Stamp() + text);
}

std::string LineTrace::Take() {
    platform::MutexLock lock(mutex_);
    std::string text;
    // The swap leaves pending_ empty, so each line is handed out only once.
    text.swap(pending_);
    return text;
}

}  // namespace velstro::cli
