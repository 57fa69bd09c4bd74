#pragma once

#include <string>
#include <string_view>

namespace velstro::cli {

// The parts of velstro-cli's help that differ per OS, each laid out as the
// rest of the help (cmdline/help_layout.h).

// The exit statuses of an end asked by the system: signals on POSIX, the
// console's Ctrl-C, Ctrl-Break and close on Windows.
std::string EndRequestExitHelp();

// A port name as the help's examples give it.
std::string ExamplePort();

// The entries of the help's "Environment:" and "Files:" sections.
std::string EnvironmentHelp();
std::string FilesHelp();

// The help's own entry: "-h, --help", and "/?" where the system has it.
std::string HelpTag();

// An argument that asks for the help in the system's own manner besides
// --help and -h: "/?" on Windows, none on POSIX.
bool IsSystemHelpWord(std::string_view argument);

}  // namespace velstro::cli
