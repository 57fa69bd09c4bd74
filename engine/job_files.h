#pragma once

#include <cstdint>
#include <vector>

#include "loadfile/load_image.h"

// The job's loader and image, read whole before the port is opened. A name
// typed wrong, an empty or oversized loader, an image that cannot be read,
// is empty or is text but no load file: each is reported with its own
// message, and under it the file and why, before a single byte goes out, so
// it never costs the device its flash. And what the device receives is each
// file as it was at that moment, whatever happens to the file meanwhile.

// How the image file is written: recognised by its contents (the default),
// or as a front end's user says. Set on the UI thread before the worker
// starts, like the names.
void SetImageFormat(velstro::loadfile::Format format);

// Worker: reads both files by the PickName rule; on failure shows the
// file's message and returns false. Nothing of the port is touched.
bool LoadJobFiles();

// The loader's bytes: 1 to 32767 of them once LoadJobFiles has succeeded.
const std::vector<std::uint8_t>& JobLoader();

// The image as the device is to receive it, always 262,144 bytes: a raw
// binary's first 262,144 bytes, a shorter one followed by 0xFF (what erased
// flash holds; the observer is told so), a load file (Motorola S-record,
// Intel HEX) made into the whole image, 0xFF where no record gives a byte.
const std::vector<std::uint8_t>& JobImage();
