#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/json_read.h"
#include "tests/e2e/sim_fixture.h"

namespace velstro::test {

// The lines of a program's output.
std::vector<std::string> Lines(const std::string& text);

// A member's text, empty when it is missing or no string.
std::string Text(const cli::JsonMembers& o, const std::string& key);

// velstro-cli as a person or a script runs it, against a simulated device.
class CliFixture : public SimFixture {
  protected:
    // Runs velstro-cli to its end and keeps what it wrote; in `folder`
    // when one is set.
    int RunCli(const std::vector<std::string>& args, std::chrono::milliseconds timeout = 60s);
    // The job on the device: port, loader and image, then `extra`.
    std::vector<std::string> Job(std::vector<std::string> extra = {}) const;
    // Every line of standard output, each of which must be one JSON object
    // with "event" and "t".
    std::vector<cli::JsonMembers> JsonLines() const;

    std::string folder;  // the program's current folder; empty: this one's
    std::string out;
    std::string err;
};

}  // namespace velstro::test
