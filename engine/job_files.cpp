#include "engine/job_files.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/messages.h"
#include "engine/number_text.h"
#include "engine/phases.h"
#include "platform/file_access.h"

namespace velstro::engine {

namespace {

// A load file of the whole flash is under 1 MiB of text; far beyond that a
// file is no image of this device, and reading it whole would only cost
// memory.
constexpr std::size_t kLargestImageFile = 64u << 20;

// One file open for reading, closed when it goes, on every path.
class OpenFile {
  public:
    OpenFile(const std::string& name, std::string& reason)
        : fd_(platform::OpenFileForReading(name, reason)) {}
    ~OpenFile() {
        if (fd_ >= 0) platform::CloseFile(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }

  private:
    int fd_;
};

// The system's text, then the file and why, on the line under it.
void RefuseFile(JobLink& link, const char* message, const std::string& shownName,
                const std::string& reason) {
    link.Show(std::string(message) + "\n" + shownName + ": " + reason, MessageKind::kWarning);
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
        long long n = platform::ReadFile(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            reason = platform::LastFileError();
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

bool ReadLoader(const std::string& name, JobLink& link, std::vector<std::uint8_t>& loader) {
    const std::string shown = ShownLoaderName(name);
    std::string reason;
    bool read = false;
    long long length = 0;
    {
        OpenFile file(name, reason);
        if (!file.ok()) {
            RefuseFile(link, text::kLoaderOpenError, shown, reason);
            return false;
        }
        length = platform::FileLength(file.fd());
        // The bytes the file gives now are the loader, even if it shrank
        // since its length was taken.
        read = length > kLoaderMaxLength || length <= 0 ||
               ReadUpTo(file.fd(), static_cast<std::size_t>(length), loader, reason);
    }
    if (length > kLoaderMaxLength) {
        RefuseFile(link, text::kLoaderSizeOver, shown,
                   "the file is " + SizeText(static_cast<std::uint64_t>(length)) +
                       "; a loader is at most " + SizeText(kLoaderMaxLength));
        return false;
    }
    if (!read) {
        RefuseFile(link, text::kLoaderOpenError, shown, reason);
        return false;
    }
    if (loader.empty()) {
        // Length 0 would make the boot program start an empty loader, and
        // leaves no step to count progress by.
        RefuseFile(link, text::kLoaderEmpty, shown, "the file is empty");
        return false;
    }
    return true;
}

bool ReadImage(const std::string& name, loadfile::Format format, JobLink& link, JobFiles& files) {
    std::string reason;
    std::vector<std::uint8_t> contents;
    long long length = 0;
    bool tooLarge = false;
    bool read = false;
    {
        OpenFile file(name, reason);
        if (!file.ok()) {
            RefuseFile(link, text::kImageOpenError, name, reason);
            return false;
        }
        // A file beyond any image is refused by its size, not by the line
        // where reading it would stop.
        length = platform::FileLength(file.fd());
        tooLarge = length > static_cast<long long>(kLargestImageFile);
        read = !tooLarge && ReadUpTo(file.fd(), kLargestImageFile + 1, contents, reason);
    }
    if (read && contents.size() > kLargestImageFile) tooLarge = true;  // grew meanwhile
    if (tooLarge) {
        const auto size =
            std::max<std::uint64_t>(static_cast<std::uint64_t>(length), contents.size());
        RefuseFile(link, text::kImageOpenError, name,
                   "the file is " + SizeText(size) + "; an image file is at most " +
                       SizeText(kLargestImageFile));
        return false;
    }
    if (!read) {
        RefuseFile(link, text::kImageOpenError, name, reason);
        return false;
    }
    if (contents.empty()) {
        // Nothing of it could be what the person meant the device to hold.
        RefuseFile(link, text::kImageOpenError, name, "the file is empty");
        return false;
    }
    loadfile::LoadResult loaded = loadfile::LoadImage(contents, format);
    if (!loaded.ok) {
        // The person learns which line of which file, not only that it failed.
        link.Show(std::string(text::kImageOpenError) + "\n" + loadfile::ErrorLine(name, loaded),
                  MessageKind::kWarning);
        return false;
    }
    files.imageFileSize = contents.size();
    files.imageFormat = loaded.format;
    files.imageRanges = std::move(loaded.ranges);
    if (loaded.format == loadfile::Format::kBinary) {
        files.imageRanges = {
            {0, static_cast<std::uint32_t>(std::min<std::size_t>(contents.size(), kImageSize))}};
    }
    files.image = std::move(loaded.image);
    return true;
}

}  // namespace

bool ReadJobFiles(const JobRequest& request, JobLink& link, JobFiles& files) {
    files = {};
    if (!ReadLoader(request.loader, link, files.loader)) return false;
    if (!ReadImage(request.image, request.format, link, files)) return false;
    std::string note;
    if (files.image.size() < static_cast<std::size_t>(kImageSize)) {
        // The rest of a short raw image is what erased flash holds, as in a
        // load file's gaps: never bytes the person did not give.
        const std::size_t rest = kImageSize - files.image.size();
        note = request.image + ": " + SizeText(files.image.size()) + "; the other " +
               SizeText(rest) + " of the flash " + (rest == 1 ? "stays" : "stay") +
               " erased (0xFF)";
    }
    // A longer raw image gives its first 262,144 bytes.
    files.image.resize(kImageSize, loadfile::kErased);
    link.Observer().OnJobFiles(files.loader.size(), files.image.size());
    if (!note.empty()) link.Observer().OnNotice(note);
    return true;
}

}  // namespace velstro::engine
