// Reads arbitrary contents as every kind of image file. Aborts when a file is
// accepted with anything but the whole flash image, when a binary does not
// pass unchanged, or when a refusal does not say where and why.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "loadfile/load_image.h"

namespace {

using velstro::loadfile::Format;
using velstro::loadfile::LoadResult;

[[noreturn]] void Invalid(const char* what, Format format) {
    std::fprintf(stderr, "invalid result as %s: %s\n", velstro::loadfile::FormatName(format).data(),
                 what);
    std::abort();
}

// Reads the contents as given and checks the result; returns the format read.
Format Check(std::span<const std::uint8_t> contents, Format given) {
    const LoadResult result = velstro::loadfile::LoadImage(contents, given);
    if (result.format == Format::kAuto) Invalid("no format named", given);
    if (given != Format::kAuto && result.format != given) Invalid("format not as given", given);
    if (!result.ok) {
        if (result.line == 0 || result.cause.empty())
            Invalid("refused without line or cause", given);
        if (!result.image.empty()) Invalid("refused with an image", given);
        if (result.format == Format::kBinary) Invalid("binary refused", given);
        return result.format;
    }
    if (!result.cause.empty()) Invalid("accepted with a cause", given);
    if (result.format == Format::kBinary) {
        if (result.image.size() != contents.size() ||
            !std::equal(contents.begin(), contents.end(), result.image.begin())) {
            Invalid("binary changed", given);
        }
    } else if (result.image.size() != velstro::loadfile::kFlashSize) {
        Invalid("load file accepted with an image not of 262,144 bytes", given);
    }
    return result.format;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> contents(data, size);
    const Format read = Check(contents, Format::kAuto);
    if (read != velstro::loadfile::DetectFormat(contents)) {
        Invalid("read otherwise than recognised", Format::kAuto);
    }
    // Each reader also takes what recognition gives to another.
    if (read != Format::kSrec) Check(contents, Format::kSrec);
    if (read != Format::kIhex) Check(contents, Format::kIhex);
    return 0;
}
