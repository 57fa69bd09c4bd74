#include "bench/loader_timing.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_util.h"
#include "engine/job_files.h"
#include "engine/phases.h"
#include "sim/device.h"

namespace velstro::bench {

namespace {

// Prints each message on standard error, so a benchmark sees why a
// transfer failed.
class PrintedMessages final : public engine::JobObserver {
  public:
    void OnMessage(const std::string& text, engine::MessageKind) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
};

}  // namespace

double TimeSendLoaderSeconds(const std::string& loaderPath, const sim::DeviceConfig& config) {
    sim::Device device(config);
    std::string error;
    if (!device.Start(&error)) {
        std::fprintf(stderr, "simulated device: %s\n", error.c_str());
        std::exit(1);
    }
    engine::JobLink link(engine::RealServices(), std::make_shared<PrintedMessages>());
    // A job reads its files before it opens the port; the image is not sent.
    const std::string image = WriteTemp("loader-timing-image.bin", {0xFF});
    engine::JobFiles files;
    const bool loaded = engine::ReadJobFiles({loaderPath, image, device.slavePath()}, link, files);
    ::unlink(image.c_str());
    if (!loaded || !link.OpenPort(device.slavePath()) || engine::SyncBitRate(link) != kPhaseOk) {
        std::exit(1);
    }
    auto start = Clock::now();
    int result = engine::SendLoader(link, files.loader);
    double seconds = Seconds(Clock::now() - start);
    link.ClosePort();
    device.Stop();
    if (result != kPhaseOk) {
        std::fprintf(stderr, "the loader transfer failed\n");
        std::exit(1);
    }
    return seconds;
}

}  // namespace velstro::bench
