#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velstro::platform {

// Low-level, unbuffered, read-only access to a file, bytes as stored.
// Returns -1 when the name cannot be opened or names no regular file (a
// folder or a device is no loader and no image).
int OpenFileForReading(const std::string& name);
// Length of the open file in bytes, or -1.
long long FileLength(int fd);
// Reads up to count bytes; returns what the system returned.
long long ReadFile(int fd, std::uint8_t* buffer, std::size_t count);
void CloseFile(int fd);

// Creates or empties a file for a program's own writing (a trace), name as
// given; nullptr when it cannot, with errno set. Close with std::fclose.
std::FILE* CreateTextFile(const std::string& name);

}  // namespace velstro::platform
