#include "cli/cli_options.h"

#include <cstdlib>
#include <cxxopts.hpp>
#include <optional>
#include <string_view>

#include "cli/port_text.h"

namespace velstro::cli {

namespace {

bool ParseSeconds(const std::string& text, double& out) {
    if (text.empty() || text.size() > 12) return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(value >= 1 && value <= 86400)) return false;
    out = value;
    return true;
}

cxxopts::Options Declared() {
    // The help text is our own (UsageText): these only say what is taken.
    // --watch-input is for the jobs this program starts for many ports, and
    // so not in the help.
    cxxopts::Options declared("velstro-cli");
    declared.add_options()("p,port", "", cxxopts::value<std::string>())(
        "i,image", "", cxxopts::value<std::string>())("l,loader", "",
                                                      cxxopts::value<std::string>())(
        "timeout", "", cxxopts::value<std::string>())("format", "", cxxopts::value<std::string>())(
        "log", "", cxxopts::value<std::string>())("v,verbose", "")("q,quiet", "")("json", "")(
        "list-ports", "")("h,help", "")("V,version", "")("watch-input", "");
    return declared;
}

std::string Value(const cxxopts::ParseResult& parsed, const char* name) {
    return parsed.count(name) != 0 ? parsed[name].as<std::string>() : std::string();
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv,
                             const std::string& environmentPort) {
    ParseResult result;
    CliOptions& o = result.options;
    cxxopts::Options declared = Declared();
    std::optional<cxxopts::ParseResult> parsed;
    try {
        parsed = declared.parse(argc, argv);
    } catch (const cxxopts::exceptions::exception& e) {
        result.error = e.what();
        return result;
    }
    const cxxopts::ParseResult& p = *parsed;
    if (!p.unmatched().empty()) {
        result.error = "unexpected argument: " + p.unmatched().front();
        return result;
    }
    o.help = p.count("help") != 0;
    o.version = p.count("version") != 0;
    if (o.help || o.version) return result;
    o.listPorts = p.count("list-ports") != 0;
    o.quiet = p.count("quiet") != 0;
    o.json = p.count("json") != 0;
    for (const cxxopts::KeyValue& given : p.arguments()) {
        if (given.key() != "port") continue;
        for (const std::string& earlier : o.ports) {
            if (earlier == given.value()) {
                result.error = "--port " + earlier + " is given twice";
                return result;
            }
        }
        o.ports.push_back(given.value());
    }
    o.port = o.ports.empty() ? std::string() : o.ports.front();
    o.image = Value(p, "image");
    o.loader = Value(p, "loader");
    o.logPath = Value(p, "log");
    o.verbose = p.count("verbose") != 0;
    o.watchInput = p.count("watch-input") != 0;
    if (o.quiet && o.json) {
        result.error = "--quiet and --json cannot be used together";
        return result;
    }
    if (p.count("log") != 0 && o.logPath.empty()) {
        result.error = "--log needs a file name";
        return result;
    }
    // Listing needs nothing else; a port or image given with it is ignored.
    if (o.listPorts) return result;
    if (o.ports.empty() && !environmentPort.empty()) {
        o.port = environmentPort;
        o.ports.push_back(environmentPort);
    }
    if (o.ports.size() > 1 && o.verbose) {
        result.error = "-v shows the trace of one port; with several, use --log FILE";
        return result;
    }
    if (p.count("timeout") != 0 && !ParseSeconds(Value(p, "timeout"), o.timeoutSeconds)) {
        result.error = "--timeout needs a number of seconds from 1 to 86400, not '" +
                       Value(p, "timeout") + "'";
        return result;
    }
    if (p.count("format") != 0) {
        auto format = loadfile::ParseFormatName(Value(p, "format"));
        if (!format) {
            result.error = "--format is bin, srec or ihex, not '" + Value(p, "format") + "'";
            return result;
        }
        o.imageFormat = *format;
    }
    if (o.port.empty()) {
        result.error = "--port is required";
    } else if (o.image.empty()) {
        result.error = "--image is required";
    }
    return result;
}

std::string UsageText(const std::string& program) {
    return "Usage: " + program +
           " --port PORT --image IMAGE [OPTION]...\n"
           "  or:  " +
           program +
           " --list-ports [--json]\n"
           "\n"
           "Writes the first 262,144 bytes of IMAGE into the flash ROM of the device on\n"
           "PORT: the device's boot program takes the loader, the loader erases the flash\n"
           "and takes the image in 512 blocks.\n"
           "\n" +
           PortOptionHelp() +
           "                   give --port once for each device to flash several at once,\n"
           "                   each in a job of its own\n"
           "  -i, --image IMAGE  the application image: a raw binary file (its first 262,144\n"
           "                   bytes go), or a Motorola S-record or Intel HEX file of the\n"
           "                   flash (0xFF where no record gives a byte)\n"
           "  --format FORMAT  read IMAGE as bin, srec or ihex (default: by its contents)\n"
           "  -l, --loader LOADER  the loader program (default: h8s_user.bin in the\n"
           "                   current folder)\n"
           "  -q, --quiet      print nothing but the messages and errors\n"
           "  --json           report phases, progress, messages and the result as one JSON\n"
           "                   object per line on standard output\n"
           "  --log FILE       write a trace of the job to FILE: every byte each way with\n"
           "                   its time, each phase and message, the port's settings\n"
           "  -v, --verbose    print the same trace on standard error\n"
           "  --timeout SECONDS  end the job when the device sends nothing for SECONDS\n"
           "                   in any wait (default: wait as long as the device takes)\n" +
           ListPortsHelp() +
           "  -h, --help       show this text\n"
           "  -V, --version    show the version\n"
           "\n"
           "VELSTRO_PORT in the environment names the port when --port is not given.\n"
           "\n"
           "Exit status: 0 upload completed, 1 port cannot be opened, 2 usage error,\n"
           "3 the upload failed or timed out, or this program's output could not be\n"
           "written; 128+N ended by signal N (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP,\n"
           "131 SIGQUIT); the port is released and its settings put back in every case.\n"
           "With several ports: 0 when every device was flashed, else the highest status\n"
           "among their jobs.\n";
}

}  // namespace velstro::cli
