#include "cli/cli_options.h"

#include <cstdlib>
#include <string_view>

namespace velstro::cli {

namespace {

// Takes "--name value" or "--name=value"; returns false when the value is
// missing.
bool TakeValue(std::string_view arg, std::string_view name, int& i, int argc,
               const char* const* argv, std::string& out, bool& matched) {
    matched = false;
    if (arg == name) {
        matched = true;
        if (i + 1 >= argc) return false;
        out = argv[++i];
        return true;
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        matched = true;
        out = std::string(arg.substr(name.size() + 1));
        return true;
    }
    return true;
}

bool ParseSeconds(const std::string& text, double& out) {
    if (text.empty() || text.size() > 12) return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(value >= 1 && value <= 86400)) return false;
    out = value;
    return true;
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv) {
    ParseResult result;
    CliOptions& o = result.options;
    bool havePort = false;
    bool haveImage = false;
    bool haveTimeout = false;
    std::string timeoutText;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return result;
        }
        if (arg == "--version") {
            o.version = true;
            return result;
        }
        bool* flag = arg == "--list-ports"             ? &o.listPorts
                     : arg == "--quiet" || arg == "-q" ? &o.quiet
                     : arg == "--json"                 ? &o.json
                                                       : nullptr;
        if (flag != nullptr) {
            *flag = true;
            continue;
        }
        bool matched = false;
        struct Valued {
            std::string_view name;
            std::string* out;
            bool* seen;
        };
        bool loaderSeen = false;
        const Valued valued[] = {{"--port", &o.port, &havePort},
                                 {"--image", &o.image, &haveImage},
                                 {"--loader", &o.loader, &loaderSeen},
                                 {"--timeout", &timeoutText, &haveTimeout}};
        for (const auto& v : valued) {
            if (!TakeValue(arg, v.name, i, argc, argv, *v.out, matched)) {
                result.error = std::string(v.name) + " needs a value";
                return result;
            }
            if (matched) {
                *v.seen = true;
                break;
            }
        }
        if (!matched) {
            result.error = "unknown argument: " + std::string(arg);
            return result;
        }
    }
    // Listing needs nothing else; a port or image given with it is ignored.
    if (o.listPorts) return result;
    if (haveTimeout && !ParseSeconds(timeoutText, o.timeoutSeconds)) {
        result.error =
            "--timeout needs a number of seconds from 1 to 86400, not '" + timeoutText + "'";
        return result;
    }
    if (!havePort || o.port.empty()) {
        result.error = "--port is required";
    } else if (!haveImage || o.image.empty()) {
        result.error = "--image is required";
    }
    return result;
}

std::string UsageText(const std::string& program) {
    return "Usage: " + program +
           " --port PORT --image IMAGE [--loader LOADER] [--timeout SECONDS]\n"
           "       [--quiet | --json]\n"
           "       " +
           program +
           " --list-ports\n"
           "\n"
           "Writes the first 262,144 bytes of IMAGE into the flash ROM of the device on\n"
           "PORT: the device's boot program takes the loader, the loader erases the flash\n"
           "and takes the image in 512 blocks.\n"
           "\n"
           "  --port PORT      serial port: a device path such as /dev/ttyUSB0, or COMn\n"
           "                   (the user's alias for COMn if there is one, else /dev/ttyS<n-1>)\n"
           "  --image IMAGE    the application image, a raw binary file\n"
           "  --loader LOADER  the loader program (default: h8s_user.bin in the current folder)\n"
           "  --quiet, -q      print nothing but the messages and errors\n"
           "  --json           report phases, progress, messages and the result as one JSON\n"
           "                   object per line on standard output\n"
           "  --timeout SECONDS  end the job when the device sends nothing for SECONDS\n"
           "                   in any wait (default: wait as long as the device takes)\n"
           "  --list-ports     list the serial ports this machine has, and where COM1..COM8\n"
           "                   lead\n"
           "  --help           show this text\n"
           "  --version        show the version\n"
           "\n"
           "Exit status: 0 upload completed, 1 port cannot be opened, 2 usage error,\n"
           "3 the upload failed or timed out, 128+N ended by signal N (130 Ctrl-C,\n"
           "143 SIGTERM, 129 SIGHUP, 131 SIGQUIT); the port is released and its\n"
           "settings put back in every case.\n";
}

}  // namespace velstro::cli
