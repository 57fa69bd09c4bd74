#include "bench/loader_timing.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_util.h"
#include "engine/boot_loader.h"
#include "engine/job_files.h"
#include "engine/serial_link.h"
#include "engine/upload_job.h"
#include "platform/services.h"
#include "sim/device.h"

namespace velstro::bench {

void InstallBenchServices() {
    auto services = platform::RealServices();
    services.showMessage = [](const std::string& text, platform::MessageKind) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    };
    platform::InstallServices(services);
}

double TimeSendLoaderSeconds(const std::string& loaderPath, const sim::DeviceConfig& config) {
    sim::Device device(config);
    std::string error;
    if (!device.Start(&error)) {
        std::fprintf(stderr, "simulated device: %s\n", error.c_str());
        std::exit(1);
    }
    g_portName = device.slavePath();
    g_loaderAltName.clear();
    g_loaderName = loaderPath;
    // A job reads its files before it opens the port; the image is not sent.
    const std::string image = WriteTemp("loader-timing-image.bin", {0xFF});
    g_appName = image;
    const bool loaded = LoadJobFiles();
    ::unlink(image.c_str());
    if (!loaded || !OpenPort() || SyncBitRate() != kPhaseOk) std::exit(1);
    auto start = Clock::now();
    int result = SendLoader();
    double seconds = Seconds(Clock::now() - start);
    ClosePort();
    CloseAllJobFiles();
    device.Stop();
    if (result != kPhaseOk) {
        std::fprintf(stderr, "the loader transfer failed\n");
        std::exit(1);
    }
    return seconds;
}

}  // namespace velstro::bench
