#pragma once

#include <cstdint>
#include <vector>

// The job's loader and image, read whole before the port is opened. A name
// typed wrong, an empty or oversized loader, an image that cannot be read:
// each is reported with its own message before a single byte goes out, so
// it never costs the device its flash. And what the device receives is each
// file as it was at that moment, whatever happens to the file meanwhile.

// Worker: reads both files by the PickName rule; on failure shows the
// file's message and returns false. Nothing of the port is touched.
bool LoadJobFiles();

// The loader's bytes: 1 to 32767 of them once LoadJobFiles has succeeded.
const std::vector<std::uint8_t>& JobLoader();

// The image as read: its first 262,144 bytes, or all of a shorter file.
const std::vector<std::uint8_t>& JobImage();
