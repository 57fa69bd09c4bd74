#pragma once

#include <string>
#include <vector>

namespace velstro::platform {

// The names in the system's list of DOS devices ("COM3", "CNCA0", "C:",
// ...), the list through which CreateFile finds a port by its name. Read
// afresh on every call; empty when the system gives none.
std::vector<std::string> DosDeviceNames();

// What the DOS device stands for, such as \Device\Serial2 for COM3: the
// first of the targets the system gives, or empty when it gives none.
std::string DosDeviceTarget(const std::string& name);

}  // namespace velstro::platform
