/*
 * Reads the command line, answers --help or --version, and otherwise runs the device simulator and
 * returns its exit status.
 */
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process_start.h"
#include "sim/devsim_options.h"
#include "sim/devsim_program.h"

int main(int argc, char** argv) {
    velstro::platform::PrepareProcess();
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    std::optional<velstro::sim::DevsimOptions> options =
        velstro::sim::ParseDevsimArgs(args, &error);
    // A usage error exits with status 2 and prints the reason on standard error.
    if (!options) {
        std::cerr << "velstro-devsim: " << error << "\n"
                  << "Try 'velstro-devsim --help'.\n";
        return 2;
    }
    // Help is checked before version, so giving both prints only the usage.
    if (options->help) {
        std::cout << velstro::sim::DevsimUsage();
        return 0;
    }
    if (options->version) {
        std::cout << "velstro-devsim " << VELSTRO_VERSION << "\n";
        return 0;
    }
    return velstro::sim::RunDevsim(*options, std::cout, std::cerr);
}
