/*
 * Serves --check and the file check run before jobs. The image and loader are read through
 * engine::ReadJobFiles with a JobLink that has empty services, so no port is involved. A
 * CheckObserver collects what the reading says, and ReadAndTell then repeats each item on standard
 * error, or as one JSON line when --json is set. When the reading succeeds, RunFileCheck prints a
 * summary of sizes, ranges, filled bytes and digests, then sets the exit status. FilesReadyForJobs
 * performs only the reading, printing a JSON result line in JSON mode when the files are refused.
 */
#include "cli/file_check.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/job_event.h"
#include "cli/json_report.h"
#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "engine/job_files.h"
#include "engine/number_text.h"
#include "loadfile/digests.h"
#include "platform/console_text.h"

namespace velstro::cli {

namespace {

using Clock = JsonReport::Clock;

// What reading the files tells, in order: the job's messages and notices.
class CheckObserver final : public engine::JobObserver {
  public:
    // notice is true for OnNotice and false for OnMessage; the entries keep the order in which the
    // job reported them.
    struct Said {
        bool notice = false;
        std::string text;
    };
    void OnNotice(const std::string& text) override { said.push_back({true, text}); }
    // The message kind is dropped, so ReadAndTell reports every message as an error and every
    // notice as a warning.
    void OnMessage(const std::string& text, engine::MessageKind /*kind*/) override {
        said.push_back({false, text});
    }
    std::vector<Said> said;
};

// Lowercase hex, zero-padded to at least digits places. For example, Hex(0x1234, 6) gives
// "001234", and 24 chars hold the 16 digits of any 64-bit value.
std::string Hex(std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

// The end shown is inclusive. For example, start 0x100 with length 16 reads "0x000100-0x00010f (16
// bytes)".
std::string RangeText(const loadfile::AddressRange& range) {
    return "0x" + Hex(range.start, 6) + "-0x" + Hex(range.start + range.length - 1, 6) + " (" +
           GroupedNumber(range.length) + (range.length == 1 ? " byte)" : " bytes)");
}

std::uint64_t FilledBytes(const engine::JobFiles& files) {
    std::uint64_t filled = 0;
    for (const loadfile::AddressRange& range : files.imageRanges) filled += range.length;
    return filled;
}

// After the first range the label becomes blanks of the same width, so later ranges line up under
// the first.
std::string CheckText(const engine::JobRequest& request, const engine::JobFiles& files) {
    const std::uint64_t filled = FilledBytes(files);
    std::string text = "Image:      " + ShownText(request.image, false) + "\n";
    text += "  size:     " + GroupedNumber(files.imageFileSize) + " bytes, " +
            std::string(loadfile::FormatName(files.imageFormat)) + "\n";
    const char* label = "  ranges:   ";
    for (const loadfile::AddressRange& range : files.imageRanges) {
        text += label + RangeText(range) + "\n";
        label = "            ";
    }
    // The "0xFF elsewhere" note appears only when the ranges cover fewer bytes than the image.
    text += "  filled:   " + GroupedNumber(filled) + " of " + GroupedNumber(files.image.size()) +
            " bytes" + (filled < files.image.size() ? " (0xFF elsewhere)" : "") + "\n";
    text += "  CRC-32:   " + Hex(loadfile::Crc32(files.image), 8) + "\n";
    text += "  SHA-256:  " + loadfile::Sha256Hex(files.image) + "\n";
    text += "Loader:     " + ShownText(request.loader, false) + "\n";
    text += "  size:     " + GroupedNumber(files.loader.size()) + " bytes\n";
    text += "  SHA-256:  " + loadfile::Sha256Hex(files.loader) + "\n";
    return text;
}

std::string CheckJson(const engine::JobRequest& request, const engine::JobFiles& files, double t) {
    std::vector<JsonObject> ranges;
    for (const loadfile::AddressRange& range : files.imageRanges) {
        ranges.push_back(JsonObject()
                             .Add("start", std::int64_t{range.start})
                             .Add("length", std::int64_t{range.length}));
    }
    return JsonObject()
        .Add("event", "check")
        .Add("t", t, 3)
        .Add("image", request.image)
        .Add("image_size", static_cast<std::int64_t>(files.imageFileSize))
        .Add("format", loadfile::FormatName(files.imageFormat))
        .Add("ranges", ranges)
        .Add("filled", static_cast<std::int64_t>(FilledBytes(files)))
        .Add("crc32", Hex(loadfile::Crc32(files.image), 8))
        .Add("sha256", loadfile::Sha256Hex(files.image))
        .Add("loader", request.loader)
        .Add("loader_size", static_cast<std::int64_t>(files.loader.size()))
        .Add("loader_sha256", loadfile::Sha256Hex(files.loader))
        .Text();
}

}  // namespace

namespace {

// Reads the files as a job does and tells what the job would say of them
// (its messages, its notices); false when a job would refuse them.
bool ReadAndTell(const CliOptions& options, const engine::JobRequest& request,
                 engine::JobFiles& files, const std::function<double()>& seconds) {
    // Shared ownership because the JobLink is handed the observer, while the reading's output is
    // taken from it afterwards.
    auto observer = std::make_shared<CheckObserver>();
    // The job's own reading, with nothing that could reach a port.
    engine::JobLink link(engine::JobServices{}, observer);
    const bool good = engine::ReadJobFiles(request, link, files);
    for (const CheckObserver::Said& said : observer->said) {
        if (options.json) {
            // A text's first line becomes the event's text and the rest its detail. A text with no
            // newline has no detail.
            JobEvent e{.kind = said.notice ? JobEvent::Kind::kWarning : JobEvent::Kind::kMessage,
                       .t = seconds()};
            const auto newline = said.text.find('\n');
            e.text = said.text.substr(0, newline);
            if (newline != std::string::npos) e.detail = said.text.substr(newline + 1);
            e.error = !said.notice;
            platform::WriteText(stdout, JsonLine(e) + "\n");
        } else {
            platform::WriteText(stderr, ShownText(said.text) + "\n");
        }
    }
    return good;
}

// Falls back to kDefaultLoader when --loader is empty, so the check reads the same loader a job
// would.
engine::JobRequest FilesRequest(const CliOptions& options) {
    return engine::JobRequest{options.loader.empty() ? kDefaultLoader : options.loader,
                              options.image,
                              {},
                              options.imageFormat};
}

}  // namespace

int RunFileCheck(const CliOptions& options) {
    const Clock::time_point start = Clock::now();
    auto seconds = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    const engine::JobRequest request = FilesRequest(options);
    engine::JobFiles files;
    const bool good = ReadAndTell(options, request, files, seconds);
    // A refused file yields kExitFailed with no summary; the reasons were already printed by
    // ReadAndTell.
    int status = good ? kExitDone : kExitFailed;
    if (good) {
        const std::string text =
            options.json ? CheckJson(request, files, seconds()) + "\n" : CheckText(request, files);
        // A summary that cannot be written or flushed also fails the check, since its output is
        // the point of --check.
        if (!platform::WriteText(stdout, text) || std::fflush(stdout) != 0) status = kExitFailed;
    }
    if (options.json) {
        // In JSON mode a result line is always written, whether the reading failed, the summary
        // write failed or both succeeded.
        JsonReport(stdout, start).Result(status, status == kExitDone ? "done" : "failed");
    }
    std::fflush(stderr);
    return status;
}

// On success nothing is printed besides what the reading said, leaving the result to the jobs that
// follow. On failure a JSON result line is written, in JSON mode only.
bool FilesReadyForJobs(const CliOptions& options) {
    const Clock::time_point start = Clock::now();
    auto seconds = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    engine::JobFiles files;
    if (ReadAndTell(options, FilesRequest(options), files, seconds)) return true;
    if (options.json) JsonReport(stdout, start).Result(kExitFailed, "failed");
    std::fflush(stderr);
    return false;
}

}  // namespace velstro::cli
