#include "engine/job_files.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/app_upload.h"
#include "engine/boot_loader.h"
#include "engine/job_events.h"
#include "engine/messages.h"
#include "engine/number_text.h"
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
// What the person should know of the image although nothing stops the job.
std::string g_imageNote;
// Written before the worker starts.
velstro::loadfile::Format g_imageFormat = velstro::loadfile::Format::kAuto;

// The system's text, then the file and why, on the line under it.
void RefuseFile(const char* text, const std::string& shownName, const std::string& reason) {
    ShowJobMessage(std::string(text) + "\n" + shownName + ": " + reason, MessageKind::kWarning);
}

// The loader is looked for by a bare name in the working directory; the
// person is shown where.
std::string ShownLoaderName(const std::string& name) {
    return name.find_first_of("/\\") == std::string::npos ? "./" + name : name;
}

std::string SizeText(std::uint64_t bytes) {
    return GroupedNumber(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// Reads up to limit bytes from the start of the file, into bytes. Returns
// false with why in reason when a read fails: a file read in part is no
// file to send.
bool ReadUpTo(int fd, std::size_t limit, std::vector<std::uint8_t>& bytes, std::string& reason) {
    // Grown as the file gives bytes: the limit is far above any real file,
    // and setting it aside up front would cost every job its size in memory.
    constexpr std::size_t kChunk = 64 * 1024;
    bytes.clear();
    std::size_t got = 0;
    while (got < limit) {
        bytes.resize(std::min(limit, got + kChunk));
        long long n = velstro::platform::ReadFile(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            reason = velstro::platform::LastFileError();
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

bool LoadLoader() {
    const std::string& name = PickName(g_loaderAltName, g_loaderName);
    const std::string shown = ShownLoaderName(name);
    std::string reason;
    int fd = OpenJobFile(name, reason);
    if (fd < 0) {
        RefuseFile(text::kLoaderOpenError, shown, reason);
        return false;
    }
    long long length = velstro::platform::FileLength(fd);
    if (length > kLoaderMaxLength) {
        CloseJobFile(fd);
        RefuseFile(text::kLoaderSizeOver, shown,
                   "the file is " + SizeText(static_cast<std::uint64_t>(length)) +
                       "; a loader is at most " + SizeText(kLoaderMaxLength));
        return false;
    }
    // The bytes the file gives now are the loader, even if it shrank since
    // its length was taken.
    bool read =
        length <= 0 || ReadUpTo(fd, static_cast<std::size_t>(length), g_loaderBytes, reason);
    CloseJobFile(fd);
    if (!read) {
        RefuseFile(text::kLoaderOpenError, shown, reason);
        return false;
    }
    if (g_loaderBytes.empty()) {
        // Length 0 would make the boot program start an empty loader, and
        // leaves no step to count progress by.
        RefuseFile(text::kLoaderEmpty, shown, "the file is empty");
        return false;
    }
    return true;
}

bool LoadImage() {
    const std::string& name = PickName(g_appPath, g_appName);
    std::string reason;
    int fd = OpenJobFile(name, reason);
    if (fd < 0) {
        RefuseFile(text::kImageOpenError, name, reason);
        return false;
    }
    // A file beyond any image is refused by its size, not by the line where
    // reading it would stop.
    const long long length = velstro::platform::FileLength(fd);
    std::vector<std::uint8_t> contents;
    bool tooLarge = length > static_cast<long long>(kLargestImageFile);
    bool read = !tooLarge && ReadUpTo(fd, kLargestImageFile + 1, contents, reason);
    CloseJobFile(fd);
    if (read && contents.size() > kLargestImageFile) tooLarge = true;  // grew meanwhile
    if (tooLarge) {
        const auto size =
            std::max<std::uint64_t>(static_cast<std::uint64_t>(length), contents.size());
        RefuseFile(text::kImageOpenError, name,
                   "the file is " + SizeText(size) + "; an image file is at most " +
                       SizeText(kLargestImageFile));
        return false;
    }
    if (!read) {
        RefuseFile(text::kImageOpenError, name, reason);
        return false;
    }
    if (contents.empty()) {
        // Nothing of it could be what the person meant the device to hold.
        RefuseFile(text::kImageOpenError, name, "the file is empty");
        return false;
    }
    velstro::loadfile::LoadResult loaded = velstro::loadfile::LoadImage(contents, g_imageFormat);
    if (!loaded.ok) {
        // The person learns which line of which file, not only that it failed.
        ShowJobMessage(
            std::string(text::kImageOpenError) + "\n" + velstro::loadfile::ErrorLine(name, loaded),
            MessageKind::kWarning);
        return false;
    }
    g_imageBytes = std::move(loaded.image);
    g_imageNote.clear();
    if (g_imageBytes.size() < static_cast<std::size_t>(kImageSize)) {
        // The rest of a short raw image is what erased flash holds, as in a
        // load file's gaps: never bytes the person did not give.
        const std::size_t rest = kImageSize - g_imageBytes.size();
        g_imageNote = name + ": " + SizeText(g_imageBytes.size()) + "; the other " +
                      SizeText(rest) + " of the flash " + (rest == 1 ? "stays" : "stay") +
                      " erased (0xFF)";
    }
    // A longer raw image gives its first 262,144 bytes.
    g_imageBytes.resize(kImageSize, velstro::loadfile::kErased);
    return true;
}

}  // namespace

void SetImageFormat(velstro::loadfile::Format format) {
    g_imageFormat = format;
}

bool LoadJobFiles() {
    g_loaderBytes.clear();
    g_imageBytes.clear();
    g_imageNote.clear();
    if (!LoadLoader() || !LoadImage()) return false;
    if (const auto& observer = velstro::platform::CurrentServices().observer) {
        observer->OnJobFiles(g_loaderBytes.size(), g_imageBytes.size());
        if (!g_imageNote.empty()) observer->OnNotice(g_imageNote);
    }
    return true;
}

const std::vector<std::uint8_t>& JobLoader() {
    return g_loaderBytes;
}

const std::vector<std::uint8_t>& JobImage() {
    return g_imageBytes;
}
