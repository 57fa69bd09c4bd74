/*
 * Gathers one job's record row while the job runs and appends it to a record store once, at the
 * end. The constructor fills what is known up front; Phase, Message and Files add to the row as
 * the job reports; Finish fills the end time, outcome and phase durations and makes the only
 * Append call. Phase times come from the steady clock and become calendar text only through the
 * one system-clock reading taken at construction. The free functions open the store and word texts
 * about it with a database password hidden.
 */
#include "cli/job_recorder.h"

#include <algorithm>
#include <cstdio>

#include "loadfile/digests.h"
#include "platform/adapter_identity.h"
#include "platform/host_name.h"

namespace velstro::cli {

StoreOpener RealStoreOpener() {
    return [](const std::string& target, std::string& error) {
        return records::OpenRecordStore(target, records::StoreUse::kAppend, error);
    };
}

// Splits the time point into a whole day and the time since midnight, truncated to milliseconds;
// e.g. 123 ms past 02:16:42 prints as 02:16:42.123Z.
std::string UtcText(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss time{floor<milliseconds>(when - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int{date.year()},
                  unsigned{date.month()}, unsigned{date.day()},
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()),
                  static_cast<int>(time.subseconds().count()));
    return text;
}

std::string ShownRecordTarget(const std::string& target) {
    const std::size_t scheme = target.find("://");
    if (scheme == std::string::npos || (target.compare(0, scheme, "postgresql") != 0 &&
                                        target.compare(0, scheme, "postgres") != 0)) {
        return target;
    }
    std::string shown = target;
    // user:password@host: the password goes.
    const std::size_t from = scheme + 3;
    const std::size_t at = shown.find('@', from);
    const std::size_t colon = shown.find(':', from);
    if (at != std::string::npos && colon != std::string::npos && colon < at) {
        shown.replace(colon, at - colon, ":***");
    }
    // ...?password=secret&...: its value goes.
    const std::size_t query = shown.find('?');
    if (query != std::string::npos) {
        // Each password= after the ? has its value replaced up to the next & or the end; searching
        // again from p+1 skips the occurrence just rewritten.
        for (std::size_t p = shown.find("password=", query); p != std::string::npos;
             p = shown.find("password=", p + 1)) {
            const std::size_t value = p + 9;
            const std::size_t end = std::min(shown.find('&', value), shown.size());
            shown.replace(value, end - value, "***");
        }
    }
    return shown;
}

std::string UnreachableStoreText(const std::string& target, const std::string& error,
                                 bool optional) {
    std::string text = "Cannot record the job in " + target + ": " + error;
    return text + (optional ? "; the job goes on without its record (--record-optional)"
                            : "; no device is flashed without its record (--record-optional "
                              "flashes it all the same)");
}

JobRecorder::JobRecorder(std::unique_ptr<records::RecordStore> store,
                         const engine::JobRequest& request, Clock::time_point start)
    : store_(std::move(store)), start_(start), startUtc_(std::chrono::system_clock::now()) {
    row_.startedUtc = UtcText(startUtc_);
    row_.host = platform::HostName();
    row_.port = request.port;
    const platform::AdapterIdentity adapter = platform::IdentifyAdapter(request.port);
    row_.stableName = adapter.stableName;
    row_.usbSerial = adapter.usbSerial;
    row_.imageName = request.image;
    row_.loaderName = request.loader;
}

// Only the first arrival at a phase in 0..9 is kept, so a repeated phase does not move its start;
// codes outside reached_ are ignored.
void JobRecorder::Phase(int phase, Clock::time_point when) {
    if (phase >= 0 && phase < 10 && !reached_[phase]) reached_[phase] = when;
}

void JobRecorder::Message(const std::string& text, const std::string& detail) {
    row_.message = text;
    lastDetail_ = detail;
}

void JobRecorder::Files(const engine::JobFiles& files) {
    // Without image bytes the row's size, format and digests stay unset.
    if (files.image.empty()) return;
    row_.imageSize = static_cast<std::int64_t>(files.imageFileSize);
    row_.imageFormat = std::string(loadfile::FormatName(files.imageFormat));
    row_.imageSha256 = loadfile::Sha256Hex(files.image);
    row_.loaderSha256 = loadfile::Sha256Hex(files.loader);
}

bool JobRecorder::Finish(const JobResult& result, std::string& error) {
    const Clock::time_point end = Clock::now();
    // The calendar time of the end as the job's own clock measured it, so
    // that the row's two times differ by the job's true length.
    row_.endedUtc = UtcText(
        startUtc_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(end - start_));
    row_.outcome = result.outcome;
    row_.exitStatus = result.exitStatus;
    // An empty result reason falls back to the detail of the last message seen.
    row_.reason = result.reason.empty() ? lastDetail_ : result.reason;
    // Seconds from the first arrival at one phase to the first arrival at another, falling back to
    // orEnd when the later phase was never reached; unset when either end is missing or the end
    // precedes the start.
    auto between = [this](int from, int to,
                          std::optional<Clock::time_point> orEnd) -> std::optional<double> {
        const auto& began = reached_[from];
        std::optional<Clock::time_point> ended = reached_[to];
        if (!ended) ended = orEnd;
        if (!began || !ended || *ended < *began) return std::nullopt;
        return std::chrono::duration<double>(*ended - *began).count();
    };
    row_.connectSeconds = between(kPhaseSynchronising, kPhaseSynchronised, std::nullopt);
    row_.loaderSeconds = between(kPhaseSendingLoader, kPhaseLoaderSent, std::nullopt);
    row_.eraseSeconds = between(kPhaseErasing, kPhaseSendingApplication, std::nullopt);
    // The upload's last frame is answered after the bar is full; a job that
    // ended in it spent the time until its end there.
    row_.uploadSeconds = between(kPhaseSendingApplication, kPhaseFinished, end);
    return store_->Append(row_, error);
}

}  // namespace velstro::cli
