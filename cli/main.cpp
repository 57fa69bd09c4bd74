#include <cstdio>
#include <string>

#include "cli/cli_job.h"
#include "cli/cli_options.h"

int main(int argc, char** argv) {
    using namespace velstro::cli;
    std::string program = argc > 0 ? argv[0] : "velstro-cli";
    auto slash = program.rfind('/');
    if (slash != std::string::npos) program = program.substr(slash + 1);

    ParseResult parsed = ParseCommandLine(argc, argv);
    if (parsed.options.help) {
        std::fputs(UsageText(program).c_str(), stdout);
        return kExitDone;
    }
    if (parsed.options.version) {
        std::printf("%s 1.0.0.1\n", program.c_str());
        return kExitDone;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), parsed.error.c_str(),
                     UsageText(program).c_str());
        return kExitUsage;
    }
    return RunUploadJob(parsed.options);
}
