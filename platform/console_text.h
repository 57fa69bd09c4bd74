#pragma once

#include <cstdio>
#include <string_view>

namespace velstro::platform {

// Every text the programs give a person or a script goes out here. The text
// is UTF-8. A Windows console is given it as UTF-16, which it shows whatever
// its code page; a file, a pipe, and every stream on POSIX get the bytes as
// they are. Returns false when not all of it could be written (a full disk,
// a closed pipe). Thread contract: one thread per stream.
bool WriteText(std::FILE* stream, std::string_view text);

// True when the stream is a Windows console, which takes its text as UTF-16
// and is redrawn with a carriage return; always false on POSIX.
bool IsWindowsConsole(std::FILE* stream);

}  // namespace velstro::platform
