// The dialogs with the real engine behind them: which file a job gets, what
// its boxes say, and what the progress dialog shows once a job has ended
// before the port.

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gui/core/runtime.h"
#include "res/resource.h"
#include "tests/ui/ui_fixture.h"
#include "ui/engine_services.h"
#include "ui/main_dialog.h"
#include "ui/progress_dialog.h"

using velstro::gui::kIdCancel;
using velstro::gui::kIdOk;

namespace {

namespace fs = std::filesystem;

// The desktop program's services, except that the end of the program is
// only noted, so that the worker returns; a folder with a loader and an
// image, which is the working directory until the test ends.
class DialogJobTest : public UiTest {
  protected:
    DialogJobTest() {
        velstro::ui::InstallGuiServices();
        velstro::ui::GuiJobServices().endProgram = [this](int code) { endCode_ = code; };

        std::string pattern = (fs::temp_directory_path() / "velstro-jobs-XXXXXX").string();
        folder_ = fs::canonical(mkdtemp(pattern.data()));
        start_ = fs::current_path();
        loaderPath_ = MakeFile("h8s_user.bin", std::string(100, '\x5A'));
        imagePath_ = MakeFile("img.bin", std::string(1024, '\x11'));
        fs::current_path(folder_);
    }
    ~DialogJobTest() override {
        if (worker_.joinable()) worker_.join();
        velstro::ui::InstallGuiServices();
        fs::current_path(start_);
        fs::remove_all(folder_);
    }

    std::string MakeFile(const std::string& name, const std::string& bytes) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Runs the job that the progress dialog's OK started, as its worker.
    void StartJob() {
        ASSERT_FALSE(backend.Workers().empty()) << "expected OK to have started a worker";
        worker_ = std::thread(backend.Workers().back());
    }

    // The script for a job that shows one box and ends: OK, the box, and
    // the ticks after it.
    void RunJobWithOneBox() {
        backend.Click(kIdOk)
            .Inspect([this] { StartJob(); })
            .AwaitPosted()
            .DismissWorkerBox()
            .Inspect([this] { worker_.join(); })
            .Tick(2);
    }

    std::string LastBoxText() {
        return backend.Boxes().empty() ? "<no box>" : backend.Boxes().back().text;
    }

    static std::string FirstLine(const std::string& text) {
        return text.substr(0, text.find('\n'));
    }

    fs::path folder_;
    fs::path start_;
    std::string loaderPath_;
    std::string imagePath_;
    std::thread worker_;
    std::atomic<int> endCode_{-1};
};

// The edit box shows the image the device gets: the chosen file while the
// box still shows its name, the typed name once the user has changed it.
TEST_F(DialogJobTest, TypedNameOverAChosenFileIsTheImage) {
    struct Case {
        const char* name;
        const char* typed;  // nullptr: the chosen name is left in the box
        std::string box;    // the first line of the job's box
    };
    const Case cases[] = {
        // The working folder is moved after the choice to one with the
        // loader but no image, so only the chosen full path finds the
        // image; it is read, then the port fails.
        {"chosen name left as it is", nullptr, "Port Open Error"},
        {"a name that does not exist typed over it", "missing.bin",
         "Can not open file : Application Program"},
        {"the chosen name in other letter case", "IMG.bin",
         "Can not open file : Application Program"},
    };
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directory(elsewhere);
    fs::copy_file(loaderPath_, elsewhere / "h8s_user.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.Click(IDC_APP_PROGRAM).ChooseFile(imagePath_).Inspect([&] {
            fs::current_path(elsewhere);
        });
        if (c.typed != nullptr) backend.Type(IDC_IMAGE_NAME, c.typed);
        backend.Click(kIdOk);  // Start
        RunJobWithOneBox();
        backend.Click(kIdCancel).PressEscape();
        velstro::ui::MainDialog().RunModal();

        EXPECT_EQ(FirstLine(LastBoxText()), c.box) << "whole box: " << LastBoxText();
        ASSERT_NE(LastJob(), nullptr);
        EXPECT_EQ(LastJob()->Request().image, c.typed != nullptr ? c.typed : imagePath_);
    }
}

// A desktop program started from a menu has no standard error: the box
// itself says why the port could not be opened. The program still ends with 1.
TEST_F(DialogJobTest, PortOpenErrorBoxSaysWhy) {
    struct Case {
        const char* name;
        std::string port;
        std::string box;
    };
    const Case cases[] = {
        {"no port chosen", "", "Port Open Error\nNo port was chosen."},
        {"a port that does not exist", "/dev/velstro-no-such-port",
         "Port Open Error\nNo such port: /dev/velstro-no-such-port. Is the adapter plugged in?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endCode_ = -1;
        RunJobWithOneBox();
        backend.Click(kIdCancel);
        velstro::ui::ProgressDialog(imagePath_, "img.bin", c.port).RunModal();

        ASSERT_FALSE(backend.Boxes().empty());
        EXPECT_EQ(backend.Boxes().back().text, c.box);
        EXPECT_EQ(backend.Boxes().back().icon, velstro::gui::BoxIcon::kWarning);
        EXPECT_EQ(endCode_.load(), 1) << "the program ends after the box";
        EXPECT_EQ(velstro::gui::ProgramExitCode(), 1);
    }
}

// A job that ends before the port never sets a phase of its own; the
// dialog must not show what the job before it left behind.
TEST_F(DialogJobTest, JobEndedBeforeThePortShowsNothingOfTheJobBefore) {
    struct Case {
        const char* name;
        int earlierPhase, earlierProgress;  // where the job before stopped
        std::string image;                  // refused before the port
    };
    const Case cases[] = {
        {"a refused load file after a finished job", kPhaseFinished, 9728,
         MakeFile("app.mot", "S1130000ZZ\n")},
        {"a missing image after a cancelled upload", kPhaseSendingApplication, 2000,
         (folder_ / "missing.bin").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunJobWithOneBox();
        backend
            .Inspect([&] {
                EXPECT_EQ(FirstLine(LastBoxText()), "Can not open file : Application Program");
                EXPECT_EQ(Top().GetText(IDC_PHASE), "Connecting...");
                for (const std::string& step : Top().BarLog(IDC_PROGRESS)) {
                    EXPECT_EQ(step.find(std::to_string(c.earlierProgress)), std::string::npos)
                        << "the bar took the earlier job's progress: " << step;
                }
            })
            .Click(kIdCancel);
        velstro::ui::ProgressDialog(c.image, "", "/dev/velstro-no-such-port").RunModal();
        EXPECT_EQ(endCode_.load(), -1) << "the port was never opened";
    }
}

}  // namespace
