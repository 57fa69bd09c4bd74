#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <memory>

#include "cli/command_line.h"
#include "platform/win32/wide_text.h"

namespace velstro::cli {

namespace {

struct LocalFreer {
    void operator()(wchar_t** arguments) const { ::LocalFree(arguments); }
};

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    std::unique_ptr<wchar_t*[], LocalFreer> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
    // Without the system's copy, the narrow one is all there is.
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(platform::Narrow(wide[i]));
    return arguments;
}

}  // namespace velstro::cli
