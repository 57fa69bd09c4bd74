// What velstro-cli takes and writes besides the device: a trace that would
// destroy an input or reach the port is refused before anything is opened,
// names from outside never break a line, output that cannot be written is a
// failure, and a job run by a parent ends when its input says so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/serial_port.h"
#include "records/record_store.h"
#include "tests/e2e/cli_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace std::chrono_literals;
using velstro::sim::DeviceConfig;
using velstro::sim::Step;
using velstro::sim::StepPoint;
using velstro::test::ChildProcess;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using velstro::test::Lines;

// A folder of its own, the current folder of the job: the default loader
// h8s_user.bin lives there.
class CliInputs : public velstro::test::CliFixture {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/velstro-inputs-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        folder = tmpl;
        StartDevice();
        std::filesystem::copy_file(loaderPath, folder + "/h8s_user.bin");
    }
    void TearDown() override {
        SimFixture::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

TEST_F(CliInputs, TraceOverAnInputOrThePortOrIntoNoPlainFileIsRefusedBeforeAnythingOpens) {
    ASSERT_EQ(::symlink(imagePath.c_str(), (folder + "/image-link").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    const std::string imageBefore = Contents(imagePath);
    const std::string loaderBefore = Contents(folder + "/h8s_user.bin");
    std::string slashed = imagePath;
    slashed.insert(slashed.find('/', 1), "/");  // "/tmp//x": one file, another spelling
    std::string portSlashed = port;
    portSlashed.insert(portSlashed.rfind('/'), "/");

    struct Case {
        const char* name;
        std::string log;
        const char* says;
    } cases[] = {
        {"the image", imagePath, "is the image"},
        {"the image with a doubled slash", slashed, "is the image"},
        {"the image through a link", "image-link", "is the image"},
        {"the default loader", "./h8s_user.bin", "is the loader"},
        {"the port", port, "is the port"},
        {"the port with a doubled slash", portSlashed, "is the port"},
        {"a FIFO", "fifo", "is not a regular file"},
        {"a folder", ".", "is not a regular file"},
        {"the null device", "/dev/null", "is not a regular file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunCli({"--port", port, "--image", imagePath, "--log", c.log}), 2)
            << c.name << ": " << err;
        EXPECT_NE(err.find(c.says), std::string::npos)
            << c.name << ": expected '" << c.says << "' in:\n"
            << err;
    }
    EXPECT_TRUE(Contents(imagePath) == imageBefore) << "the image was changed";
    EXPECT_TRUE(Contents(folder + "/h8s_user.bin") == loaderBefore) << "the loader was changed";
    EXPECT_TRUE(device->jobs().empty() && device->currentJob().bytesReceived == 0)
        << "nothing may reach the device";
}

TEST_F(CliInputs, TraceIntoANewOrAnOrdinaryFileIsTaken) {
    const std::string existing = folder + "/old-trace.txt";
    std::ofstream(existing) << "an earlier trace\n";
    for (const std::string& log : {folder + "/new-trace.txt", existing}) {
        ASSERT_EQ(RunCli({"--port", port, "--image", imagePath, "--log", log, "-q"}), 0) << err;
        EXPECT_NE(Contents(log).find("end: exit status 0"), std::string::npos) << log;
        device->Stop();
        StartDevice();
    }
}

TEST_F(CliInputs, NamesWithALineBreakStayOnTheirLine) {
    const std::string badImage = folder + "/bad\nname.mot";
    std::ofstream(badImage) << "S1zz\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* escaped;
    } cases[] = {
        {"a port", {"--port", "/dev/x\ny", "--image", imagePath}, "/dev/x\\x0Ay"},
        {"an image", {"--port", port, "--image", badImage, "--format", "srec"}, "bad\\x0Aname.mot"},
        {"a port among several",
         {"--port", "/dev/x\ny", "--port", "/dev/velstro-no-such-port", "--image", imagePath},
         "/dev/x\\x0Ay"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(RunCli(c.args), 0) << c.name;
        EXPECT_NE(err.find(c.escaped), std::string::npos)
            << c.name << ": expected '" << c.escaped << "' in:\n"
            << err;
        for (const std::string& line : Lines(err)) {
            EXPECT_FALSE(line.rfind("y", 0) == 0 || line.rfind("name.mot", 0) == 0)
                << c.name << ": a name broke the line:\n"
                << err;
        }
    }
}

TEST_F(CliInputs, OutputIntoAFullDiskIsAFailure) {
    for (const char* option : {"--help", "--version", "--list-ports"}) {
        std::string command =
            std::string("exec '") + VELSTRO_CLI_PATH + "' " + option + " > /dev/full";
        ChildProcess cli("/bin/sh", {"-c", command});
        const int status = cli.Wait(30s);
        EXPECT_NE(status, 0) << option;
        EXPECT_NE(cli.err().find("cannot write the output: No space left on device"),
                  std::string::npos)
            << option << ": " << cli.err();
    }
}

// `| head`: a reader that stops early is no failure to report; the program
// ends quietly, with the status a shell gives a program the closed pipe
// ended, as a shell's own tools do.
TEST_F(CliInputs, AReaderThatStopsEarlyEndsTheOutputQuietly) {
    // More rows than a pipe holds, so that the writer meets the closed pipe.
    const std::string db = ::testing::TempDir() + "velstro-many-rows.db";
    std::filesystem::remove(db);
    std::string error;
    auto store = velstro::records::OpenRecordStore(db, velstro::records::StoreUse::kAppend, error);
    ASSERT_TRUE(store) << error;
    velstro::records::JobRecord row;
    row.outcome = "done";
    row.exitStatus = 0;
    row.imageName = std::string(400, 'x') + ".mot";
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(store->Append(row, error)) << error;
    const std::string command = "cd '" + ::testing::TempDir() + "' && '" + VELSTRO_CLI_PATH +
                                "' --history '" + db +
                                "' --json 2>err.txt | head -n 1 >/dev/null; "
                                "echo ${PIPESTATUS[0]}; cat err.txt >&2";
    ChildProcess cli("/bin/bash", {"-c", command});
    EXPECT_EQ(cli.Wait(30s), 0);
    EXPECT_EQ(cli.out(), "141\n") << "expected the closed pipe's status";
    EXPECT_EQ(cli.err(), "") << "expected no message for a closed pipe";
}

TEST_F(CliInputs, ThePseudoTerminalMultiplexerIsNoPort) {
    EXPECT_EQ(RunCli({"--port", "/dev/ptmx", "--image", imagePath}), 1) << err;
    EXPECT_NE(err.find("Port Open Error\n/dev/ptmx is not a serial port."), std::string::npos)
        << err;
}

// The channel a parent of many jobs keeps: a signal's number on the job's
// input, or the input's end when the parent is gone.
TEST_F(CliInputs, AJobOfAParentEndsWhenItsInputSaysSo) {
    struct Case {
        const char* name;
        std::string word;  // written before the input closes
        int status;
    } cases[] = {
        {"a signal's number", std::string(1, static_cast<char>(SIGINT)), 130},
        {"the input's end", "", 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->Stop();
        DeviceConfig paced;
        paced.paced = true;
        StartDevice(paced);
        const std::string fifo = folder + "/input";
        ::unlink(fifo.c_str());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Read and write: the open does not wait for the job's side.
        velstro::platform::UniqueFd input(::open(fifo.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(input.valid());
        std::string command = std::string("exec '") + VELSTRO_CLI_PATH +
                              "' --watch-input --json --port '" + port + "' --loader '" +
                              loaderPath + "' --image '" + imagePath + "' < '" + fifo + "'";
        ChildProcess cli("/bin/sh", {"-c", command});
        ASSERT_TRUE(device->WaitForStep(StepPoint{Step::kFrame, 2}, 60s)) << cli.err();
        if (!c.word.empty()) {
            ASSERT_EQ(::write(input.get(), c.word.data(), 1), 1);
        }
        input.reset();
        EXPECT_EQ(cli.Wait(30s), c.status) << cli.err();
        EXPECT_NE(cli.out().find("\"outcome\":\"interrupted\""), std::string::npos) << cli.out();
        auto again = velstro::platform::OpenSerialPort(port);
        EXPECT_TRUE(again.port) << "expected the port released: " << again.detail;
    }
}

}  // namespace
