// velstro-cli flashing several simulated devices at once: every device gets
// the image or the failure is named, the output says which port each line is
// about, the exit status is the worst, and an ending signal releases every
// port.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <set>
#include <sstream>

#include "cli/json_read.h"
#include "platform/serial_port.h"
#include "sim/device.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/pattern_bytes.h"

namespace {

using namespace std::chrono_literals;
using velstro::sim::DeviceConfig;
using velstro::sim::Step;
using velstro::sim::StepPoint;

constexpr const char* kMissingPort = "/dev/velstro-test-no-such-port";

std::string Member(const velstro::cli::JsonMembers& m, const std::string& key) {
    auto it = m.find(key);
    if (it == m.end()) return "";
    const auto* s = std::get_if<std::string>(&it->second);
    return s != nullptr ? *s : "";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class ManyPorts : public ::testing::Test {
  protected:
    void SetUp() override {
        loader = velstro::test::PatternBytes(1500, 31);
        image = velstro::test::PatternBytes(262144, 32);
        loaderPath = velstro::test::WriteTempFile("many-loader.bin", loader);
        imagePath = velstro::test::WriteTempFile("many-image.bin", image);
    }

    void StartDevices(const std::vector<DeviceConfig>& configs) {
        for (const DeviceConfig& config : configs) {
            devices.push_back(std::make_unique<velstro::sim::Device>(config));
            std::string error;
            ASSERT_TRUE(devices.back()->Start(&error)) << "expected a simulated device: " << error;
            ports.push_back(devices.back()->slavePath());
        }
    }

    std::vector<std::string> Arguments(std::vector<std::string> extra) const {
        std::vector<std::string> args = {"--loader", loaderPath, "--image", imagePath};
        for (const std::string& port : ports) args.insert(args.end(), {"--port", port});
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    void ExpectFlashed(std::size_t index) {
        auto& device = *devices[index];
        ASSERT_TRUE(device.WaitForJobs(1, 30s)) << "expected a job to end on " << ports[index];
        auto job = device.jobs().front();
        EXPECT_TRUE(job.completed()) << ports[index];
        EXPECT_TRUE(job.flash == image) << "the flash on " << ports[index] << " differs";
    }

    std::vector<std::unique_ptr<velstro::sim::Device>> devices;
    std::vector<std::string> ports;
    std::vector<std::uint8_t> loader, image;
    std::string loaderPath, imagePath;
};

TEST_F(ManyPorts, EveryDeviceGetsTheImageAndEveryJsonLineNamesItsPort) {
    StartDevices({{}, {}, {}});
    velstro::test::ChildProcess cli(VELSTRO_CLI_PATH, Arguments({"--json"}));
    ASSERT_TRUE(cli.started());
    EXPECT_EQ(cli.Wait(120s), 0) << cli.err();
    for (std::size_t i = 0; i < ports.size(); ++i) ExpectFlashed(i);

    std::set<std::string> done;
    for (const std::string& line : Lines(cli.out())) {
        auto o = velstro::cli::ParseFlatJson(line);
        ASSERT_TRUE(o) << "expected JSON, got: " << line;
        std::string port = Member(*o, "port");
        EXPECT_NE(std::find(ports.begin(), ports.end(), port), ports.end())
            << "expected one of the ports in: " << line;
        if (Member(*o, "event") == "result" && Member(*o, "outcome") == "done") done.insert(port);
    }
    EXPECT_EQ(done.size(), ports.size()) << cli.out();
    EXPECT_EQ(Lines(cli.err()).back(), "3 of 3 devices flashed") << cli.err();
}

TEST_F(ManyPorts, FailuresAreNamedByPortAndTheWorstStatusIsTheProgramsOwn) {
    DeviceConfig hangsUp;
    hangsUp.hangUpAt = StepPoint{Step::kFrame, 100};
    StartDevices({{}, hangsUp});
    ports.push_back(kMissingPort);
    // Not a terminal: plain lines, each with its port.
    velstro::test::ChildProcess cli(VELSTRO_CLI_PATH, Arguments({}));
    ASSERT_TRUE(cli.started());
    EXPECT_EQ(cli.Wait(120s), 3) << cli.err();
    ExpectFlashed(0);

    std::vector<std::string> lines = Lines(cli.err());
    ASSERT_FALSE(lines.empty());
    const std::string& total = lines.back();
    EXPECT_EQ(total.rfind("1 of 3 devices flashed; " + ports[1] + ": ", 0), 0u) << total;
    EXPECT_NE(total.find(std::string("; ") + kMissingPort + ": Port Open Error"), std::string::npos)
        << total;
    for (const std::string& line : lines) {
        if (line == total) continue;
        bool prefixed = false;
        for (const std::string& port : ports) prefixed |= line.rfind(port + ": ", 0) == 0;
        EXPECT_TRUE(prefixed) << "expected a port in front of: " << line;
    }
    EXPECT_NE(cli.err().find(ports[0] + ": flashed\n"), std::string::npos) << cli.err();
}

TEST_F(ManyPorts, AnEndingSignalCancelsEveryJobAndReleasesEveryPort) {
    DeviceConfig paced;
    paced.paced = true;
    StartDevices({paced, paced});
    velstro::test::ChildProcess cli(VELSTRO_CLI_PATH, Arguments({"--json"}));
    ASSERT_TRUE(cli.started());
    for (auto& device : devices) {
        ASSERT_TRUE(device->WaitForStep(StepPoint{Step::kFrame, 2}, 60s))
            << "expected each job to reach frame 2; stderr:\n"
            << cli.err();
    }
    cli.Signal(SIGTERM);
    EXPECT_EQ(cli.Wait(30s), 143) << cli.err();
    std::set<std::string> interrupted;
    for (const std::string& line : Lines(cli.out())) {
        auto o = velstro::cli::ParseFlatJson(line);
        if (o && Member(*o, "outcome") == "interrupted") interrupted.insert(Member(*o, "port"));
    }
    for (const std::string& port : ports) {
        EXPECT_EQ(interrupted.count(port), 1u)
            << "expected the job on " << port << " interrupted:\n"
            << cli.out();
        auto again = velstro::platform::OpenSerialPort(port);
        EXPECT_TRUE(again.port) << "expected " << port << " released: " << again.detail;
    }
}

}  // namespace
