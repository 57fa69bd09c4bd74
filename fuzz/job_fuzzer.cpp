// Drives a whole upload job from arbitrary input: each input byte chooses
// what the next read of the port brings (a byte, no byte, a failure, a step
// of the clock, or the echo of the byte last written). The end of the input
// fails every read, so every wait of the job ends. Aborts when the engine
// puts anything on the line that the device could not take.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/upload_job.h"

namespace {

using velstro::platform::ReadOutcome;

constexpr std::uint8_t kOpFailure = 0xF0;
constexpr std::uint8_t kOpNoByte = 0xF1;
constexpr std::uint8_t kOpSecond = 0xF2;
constexpr std::uint8_t kOpFiveSeconds = 0xF3;
constexpr std::uint8_t kOpEcho = 0xF4;
constexpr std::uint8_t kOpEscape = 0xF5;

constexpr std::size_t kLoaderLength = 3;
constexpr std::size_t kImageLength = 262144;

struct Line {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    std::int64_t ms = 0;
    std::uint8_t lastWritten = 0;
    int framesSeen = 0;
    int phase = kPhaseIdle;
    bool lastFrameSeen = false;
};

Line g_line;

[[noreturn]] void Invalid(const char* what) {
    std::fprintf(stderr, "invalid output: %s\n", what);
    std::abort();
}

// Every frame must be whole and well formed, numbered in order, and only the
// 512th may carry the last-block flag.
void CheckFrame(const std::uint8_t* d, std::size_t n) {
    if (n != 527) Invalid("frame length");
    if (d[0] != 0xFF || d[1] != 0xFF || d[2] != 0xFF || d[3] != 0xFF) Invalid("start mark");
    if (d[4] != 0 || d[6] != 0 || d[7] != 0 || d[8] != 0) Invalid("header bytes");
    if (g_line.lastFrameSeen) Invalid("frame after the last frame");
    ++g_line.framesSeen;
    if (d[5] != (g_line.framesSeen == 512 ? 1 : 0)) Invalid("last-block flag");
    if (g_line.framesSeen == 512) g_line.lastFrameSeen = true;
    if (d[9] != static_cast<std::uint8_t>(g_line.framesSeen & 0xFF)) Invalid("block number");
    if (d[10] != 0x02 || d[11] != 0x00) Invalid("data length");
    std::uint32_t sum = 0;
    for (std::size_t i = 12; i < 524; ++i) sum += d[i];
    if (d[524] != ((sum >> 8) & 0xFF) || d[525] != (sum & 0xFF)) Invalid("byte sum");
    if (d[526] != 0xFF) Invalid("end mark");
}

class FuzzPort final : public velstro::platform::SerialPort {
  public:
    ReadOutcome ReadByte(std::uint8_t& byte) override {
        if (closed_) return ReadOutcome::kFailure;
        Line& l = g_line;
        if (l.pos >= l.size) return ReadOutcome::kFailure;
        std::uint8_t op = l.data[l.pos++];
        switch (op) {
            case kOpFailure:
                return ReadOutcome::kFailure;
            case kOpNoByte:
                l.ms += 10;
                return ReadOutcome::kNoByte;
            case kOpSecond:
                l.ms += 1000;
                return ReadOutcome::kNoByte;
            case kOpFiveSeconds:
                l.ms += 5000;
                return ReadOutcome::kNoByte;
            case kOpEcho:
                byte = l.lastWritten;
                return ReadOutcome::kByte;
            case kOpEscape:
                if (l.pos >= l.size) return ReadOutcome::kFailure;
                byte = l.data[l.pos++];
                return ReadOutcome::kByte;
            default:
                byte = op;
                return ReadOutcome::kByte;
        }
    }

    bool Write(const std::uint8_t* data, std::size_t count) override {
        if (closed_) return false;
        if (count == 0) Invalid("empty write");
        if (g_line.phase == kPhaseSendingApplication) {
            CheckFrame(data, count);
        } else if (count != 1) {
            Invalid("more than one byte per write before the image");
        }
        g_line.lastWritten = data[count - 1];
        return true;
    }

    void Close() override { closed_ = true; }

  private:
    bool closed_ = false;
};

std::string WriteFile(const char* name, std::size_t n) {
    std::string path = "/tmp/velstro-fuzz-" + std::to_string(::getpid()) + "-" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    for (std::size_t i = 0; i < n; ++i) std::fputc(static_cast<int>((i * 7 + 3) & 0xFF), f);
    std::fclose(f);
    return path;
}

// The phase the job is in, for the port's checks.
class PhaseTracker final : public velstro::engine::JobObserver {
  public:
    void OnPhase(int phase) override { g_line.phase = phase; }
};

struct Setup {
    std::string loader = WriteFile("loader.bin", kLoaderLength);
    std::string image = WriteFile("image.bin", kImageLength);
    velstro::engine::JobServices services;
    Setup() {
        services.openPort = [](const std::string&) {
            velstro::platform::OpenResult r;
            r.port = std::make_unique<FuzzPort>();
            return r;
        };
        // Each reading moves the clock by a millisecond, so a wait on the
        // clock always ends.
        services.clock = [] {
            g_line.ms += 1;
            return static_cast<std::time_t>(1'800'000'000 + g_line.ms / 1000);
        };
        services.endProgram = [](int) { std::abort(); };
    }
    ~Setup() {
        ::unlink(loader.c_str());
        ::unlink(image.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    g_line = Line{.data = data, .size = size};
    velstro::engine::UploadJob job({setup.loader, setup.image, "COM1"}, setup.services,
                                   std::make_shared<PhaseTracker>());
    job.Run();
    if (job.Link().PortOpen()) Invalid("port left open");
    return 0;
}
