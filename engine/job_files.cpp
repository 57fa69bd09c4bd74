#include "engine/job_files.h"

#include <string>

#include "engine/app_upload.h"
#include "engine/boot_loader.h"
#include "engine/job_events.h"
#include "engine/messages.h"
#include "engine/upload_job.h"
#include "platform/file_access.h"
#include "platform/services.h"

using velstro::platform::MessageKind;
namespace text = velstro::engine::text;

namespace {

// Worker only; replaced by each job.
std::vector<std::uint8_t> g_loaderBytes;
std::vector<std::uint8_t> g_imageBytes;

// Reads up to limit bytes from the start of the file; what a read returns
// past the end (or on an error) ends the reading.
std::vector<std::uint8_t> ReadUpTo(int fd, std::size_t limit) {
    std::vector<std::uint8_t> bytes(limit);
    std::size_t got = 0;
    while (got < limit) {
        long long n = velstro::platform::ReadFile(fd, bytes.data() + got, limit - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

bool LoadLoader() {
    int fd = OpenJobFile(PickName(g_loaderAltName, g_loaderName));
    if (fd < 0) {
        ShowJobMessage(text::kLoaderOpenError, MessageKind::kWarning);
        return false;
    }
    long long length = velstro::platform::FileLength(fd);
    if (length > kLoaderMaxLength) {
        CloseJobFile(fd);
        ShowJobMessage(text::kLoaderSizeOver, MessageKind::kWarning);
        return false;
    }
    // The bytes the file gives now are the loader, even if it shrank since
    // its length was taken.
    g_loaderBytes =
        length > 0 ? ReadUpTo(fd, static_cast<std::size_t>(length)) : std::vector<std::uint8_t>{};
    CloseJobFile(fd);
    if (g_loaderBytes.empty()) {
        // Length 0 would make the boot program start an empty loader, and
        // leaves no step to count progress by.
        ShowJobMessage(text::kLoaderEmpty, MessageKind::kWarning);
        return false;
    }
    return true;
}

bool LoadImage() {
    int fd = OpenJobFile(PickName(g_appPath, g_appName));
    if (fd < 0) {
        ShowJobMessage(text::kImageOpenError, MessageKind::kWarning);
        return false;
    }
    g_imageBytes = ReadUpTo(fd, kImageSize);
    CloseJobFile(fd);
    return true;
}

}  // namespace

bool LoadJobFiles() {
    g_loaderBytes.clear();
    g_imageBytes.clear();
    if (!LoadLoader() || !LoadImage()) return false;
    if (const auto& observer = velstro::platform::CurrentServices().observer) {
        observer->OnJobFiles(g_loaderBytes.size(), g_imageBytes.size());
    }
    return true;
}

const std::vector<std::uint8_t>& JobLoader() {
    return g_loaderBytes;
}

const std::vector<std::uint8_t>& JobImage() {
    return g_imageBytes;
}
