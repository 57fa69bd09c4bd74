/*
 * Runs velstro-cli as a child process against the device that SimFixture simulates, and reads back
 * what it wrote. RunCli stores the child's standard output and error in out and err. JsonLines
 * then splits and parses that output, so it only ever sees the most recent run.
 */
#include "tests/e2e/cli_fixture.h"

#include <sstream>

#include "tests/support/child_process.h"

namespace velstro::test {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each newline, so "a\n" gives one line, "a\n\n" gives "a" and an empty line,
    // and an empty text gives none.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Text(const cli::JsonMembers& o, const std::string& key) {
    return cli::TextMember(o, key).value_or("");
}

int CliFixture::RunCli(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
    ChildProcess cli(VELSTRO_CLI_PATH, args, folder);
    // EXPECT rather than ASSERT: a failed start is reported, yet Wait still runs and its status is
    // returned.
    EXPECT_TRUE(cli.started());
    const int status = cli.Wait(timeout);
    out = cli.out();
    err = cli.err();
    return status;
}

std::vector<std::string> CliFixture::Job(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"--port", port, "--loader", loaderPath, "--image", imagePath};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::vector<cli::JsonMembers> CliFixture::JsonLines() const {
    std::vector<cli::JsonMembers> objects;
    for (const auto& line : Lines(out)) {
        auto o = cli::ParseFlatJson(line);
        EXPECT_TRUE(o.has_value()) << "not a JSON object: " << line;
        // A line that does not parse is reported once and skipped, so the event and t checks run
        // only on parsed objects.
        if (!o) continue;
        EXPECT_TRUE(cli::TextMember(*o, "event").has_value()) << line;
        // value_or(-1) makes a missing or non-number t fail the check against zero.
        EXPECT_GE(cli::NumberMember(*o, "t").value_or(-1), 0)
            << "expected seconds since the start in: " << line;
        objects.push_back(*o);
    }
    return objects;
}

}  // namespace velstro::test
