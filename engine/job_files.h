#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/job_link.h"
#include "loadfile/load_image.h"

namespace velstro::engine {

// What one job is to do, chosen by the front end before the job is made.
// The names go to the system unchanged.
struct JobRequest {
    std::string loader;  // the loader file ("h8s_user.bin" unless a front end says otherwise)
    std::string image;   // the image file
    std::string port;
    // How the image file is written: recognised by its contents (the
    // default), or as a front end's user says.
    loadfile::Format format = loadfile::Format::kAuto;
};

// The job's loader and image as read before the port is opened.
struct JobFiles {
    // 1 to 32767 bytes.
    std::vector<std::uint8_t> loader;
    // The image as the device is to receive it, always 262,144 bytes: a raw
    // binary's first 262,144 bytes, a shorter one followed by 0xFF (what
    // erased flash holds; the observer is told so), a load file (Motorola
    // S-record, Intel HEX) made into the whole image, 0xFF where no record
    // gives a byte.
    std::vector<std::uint8_t> image;
    // The image file as it was read: its length in bytes, the format it was
    // read in (never kAuto), and the flash addresses it gives bytes for, in
    // order (a raw binary: from 0 for its length, at most the flash's).
    std::uint64_t imageFileSize = 0;
    loadfile::Format imageFormat = loadfile::Format::kAuto;
    std::vector<loadfile::AddressRange> imageRanges;
};

// Worker: reads both files whole. A name typed wrong, an empty or oversized
// loader, an image that cannot be read, is empty or is text but no load
// file: each is shown with its own message, and under it the file and why,
// before a single byte goes out, so it never costs the device its flash.
// What the device receives is each file as it was at that moment, whatever
// happens to the file meanwhile. Nothing of the port is touched; every file
// opened here is closed before it returns.
bool ReadJobFiles(const JobRequest& request, JobLink& link, JobFiles& files);

}  // namespace velstro::engine
