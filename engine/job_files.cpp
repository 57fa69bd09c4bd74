#include "engine/job_files.h"

#include <algorithm>
#include <string>
#include <utility>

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

// A load file of the whole flash is under 1 MiB of text; far beyond that a
// file is no image of this device, and reading it whole would only cost
// memory.
constexpr std::size_t kLargestImageFile = 64u << 20;

// Worker only; replaced by each job.
std::vector<std::uint8_t> g_loaderBytes;
std::vector<std::uint8_t> g_imageBytes;
// Written before the worker starts.
velstro::loadfile::Format g_imageFormat = velstro::loadfile::Format::kAuto;

// Reads up to limit bytes from the start of the file; what a read returns
// past the end (or on an error) ends the reading.
std::vector<std::uint8_t> ReadUpTo(int fd, std::size_t limit) {
    // Grown as the file gives bytes: the limit is far above any real file,
    // and setting it aside up front would cost every job its size in memory.
    constexpr std::size_t kChunk = 64 * 1024;
    std::vector<std::uint8_t> bytes;
    std::size_t got = 0;
    while (got < limit) {
        bytes.resize(std::min(limit, got + kChunk));
        long long n = velstro::platform::ReadFile(fd, bytes.data() + got, bytes.size() - got);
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
    const std::string& name = PickName(g_appPath, g_appName);
    int fd = OpenJobFile(name);
    if (fd < 0) {
        ShowJobMessage(text::kImageOpenError, MessageKind::kWarning);
        return false;
    }
    std::vector<std::uint8_t> contents = ReadUpTo(fd, kLargestImageFile);
    CloseJobFile(fd);
    velstro::loadfile::LoadResult loaded = velstro::loadfile::LoadImage(contents, g_imageFormat);
    if (!loaded.ok) {
        // The person learns which line of which file, not only that it failed.
        ShowJobMessage(std::string(text::kImageOpenError) + "\n" +
                           velstro::loadfile::ErrorLine(name, loaded),
                       MessageKind::kWarning);
        return false;
    }
    g_imageBytes = std::move(loaded.image);
    if (g_imageBytes.size() > static_cast<std::size_t>(kImageSize)) g_imageBytes.resize(kImageSize);
    return true;
}

}  // namespace

void SetImageFormat(velstro::loadfile::Format format) {
    g_imageFormat = format;
}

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
