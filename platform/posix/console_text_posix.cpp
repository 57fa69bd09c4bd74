#include <cstdio>

#include "platform/console_text.h"

namespace velstro::platform {

// A terminal here takes the program's UTF-8 as it stands.
bool WriteText(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool IsWindowsConsole(std::FILE*) {
    return false;
}

}  // namespace velstro::platform
