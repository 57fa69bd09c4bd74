#include <cstdio>
#include <string>

#include "cli/cli_job.h"
#include "cli/cli_options.h"
#include "cli/json_report.h"
#include "cli/port_list_view.h"
#include "platform/process_start.h"
#include "platform/serial_ports.h"

int main(int argc, char** argv) {
    velstro::platform::PrepareProcess();
    using namespace velstro::cli;
    std::string program = argc > 0 ? argv[0] : "velstro-cli";
    // The name as a person types it: no folder, and no ".exe" on Windows.
    auto slash = program.find_last_of("/\\");
    if (slash != std::string::npos) program = program.substr(slash + 1);
    if (program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0) {
        program.resize(program.size() - 4);
    }

    ParseResult parsed = ParseCommandLine(argc, argv);
    if (parsed.options.help) {
        std::fputs(UsageText(program).c_str(), stdout);
        return kExitDone;
    }
    if (parsed.options.version) {
        std::printf("%s %s\n", program.c_str(), VELSTRO_VERSION);
        return kExitDone;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), parsed.error.c_str(),
                     UsageText(program).c_str());
        if (parsed.options.json) {
            JsonReport(stdout, JsonReport::Clock::now()).Result(kExitUsage, "usage", parsed.error);
        }
        return kExitUsage;
    }
    if (parsed.options.listPorts) {
        // Read afresh at each start: an adapter plugged in since shows up.
        std::fputs(PortListText(velstro::platform::ListSerialPorts()).c_str(), stdout);
        return kExitDone;
    }
    return RunUploadJob(parsed.options);
}
