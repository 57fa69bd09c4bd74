#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velstro::platform {

// Low-level, unbuffered, read-only access to a file, bytes as stored.
// Returns -1 when the name cannot be opened or names no regular file (a
// folder or a device is no loader and no image), and then sets reason to
// why, for a person: the system's words ("No such file or directory",
// "Permission denied") or what the name is instead. Never waits: a FIFO
// without a writer is refused at once.
int OpenFileForReading(const std::string& name, std::string& reason);
int OpenFileForReading(const std::string& name);
// Length of the open file in bytes, or -1.
long long FileLength(int fd);
// Reads up to count bytes; returns what the system returned: -1 on failure,
// when LastFileError says why.
long long ReadFile(int fd, std::uint8_t* buffer, std::size_t count);
// Why the last call of this thread that failed failed, in the system's words.
std::string LastFileError();
void CloseFile(int fd);

// Creates or empties a file for a program's own writing (a trace), name as
// given; nullptr when it cannot, with errno set. Close with std::fclose.
std::FILE* CreateTextFile(const std::string& name);

}  // namespace velstro::platform
