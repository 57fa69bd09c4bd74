// The main dialog: start-up, the image and port choice, Start, and the
// About entry.

#include "ui/main_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gui/core/message_box.h"
#include "platform/serial_ports.h"
#include "res/resource.h"
#include "tests/ui/ui_fixture.h"

using velstro::gui::kIdCancel;
using velstro::gui::kIdOk;

namespace {

namespace fs = std::filesystem;

// A folder of its own for the file dialog to choose from; the working
// directory is put back afterwards, since choosing a file changes it.
class MainDialogTest : public UiTest {
  protected:
    // folder_ first holds a template ending in XXXXXX. mkdtemp replaces the X's in place, which is
    // why it is given a writable copy. canonical then resolves links in the path, so it compares
    // equal to current_path() later in the test.
    MainDialogTest() : folder_(fs::temp_directory_path() / fs::path("velstro-ui-XXXXXX")) {
        std::string pattern = folder_.string();
        folder_ = mkdtemp(pattern.data());
        folder_ = fs::canonical(folder_);
        // The working folder is saved before any script step runs, because choosing a file moves
        // it.
        start_ = fs::current_path();
    }
    // The working folder is restored before the temporary folder is removed, so the process is not
    // left inside a deleted folder when the next test starts.
    ~MainDialogTest() override {
        fs::current_path(start_);
        fs::remove_all(folder_);
    }

    // The content of the file is fixed; these tests depend only on the file existing under the
    // given name.
    std::string MakeFile(const std::string& name) {
        const fs::path path = folder_ / name;
        std::ofstream(path) << "image";
        return path.string();
    }

    // Runs the program: its main dialog, until it ends.
    static int RunProgram() { return velstro::ui::MainDialog().RunModal(); }

    fs::path folder_;
    fs::path start_;
};

// Inspect runs while the dialog is open. The Escape queued after it is what lets RunProgram
// return.
TEST_F(MainDialogTest, StartsWithEmptyNameAndEightPortsNoneChosen) {
    backend.Inspect([&] {
        auto& dialog = Top();
        EXPECT_EQ(dialog.State().Template().id, IDD_VELSTRO_DIALOG);
        EXPECT_EQ(dialog.GetText(IDC_IMAGE_NAME), "");
        // COM1 to COM8 first, in order; then the ports this machine has.
        std::vector<std::string> ports{"COM1", "COM2", "COM3", "COM4",
                                       "COM5", "COM6", "COM7", "COM8"};
        // The expected list is built from the same port listing the dialog uses, so the test holds
        // on any machine: the eight fixed names come first, then whatever ports the machine has.
        for (const auto& p : velstro::platform::ListSerialPorts()) ports.push_back(p.path);
        EXPECT_EQ(dialog.State().Control(IDC_PORT)->items, ports);
        EXPECT_EQ(dialog.State().Control(IDC_PORT)->selection, -1) << "no port is chosen at start";
        EXPECT_EQ(dialog.GetText(IDC_PORT), "");

        // The menu has exactly two entries. Command 0 marks the separator, and the About entry
        // follows it.
        const auto& menu = dialog.State().Menu();
        ASSERT_EQ(menu.size(), 2u);
        EXPECT_EQ(menu[0].command, 0u) << "the About entry comes after a separator";
        EXPECT_EQ(menu[1].command, IDM_ABOUTBOX);
        EXPECT_EQ(menu[1].text, "バージョン情報 velstro1.01(&A)...");

        ASSERT_NE(dialog.State().Icon(), nullptr);
        EXPECT_EQ(dialog.State().Icon()->id, IDR_MAINFRAME);
    });
    backend.PressEscape();

    EXPECT_EQ(RunProgram(), kIdCancel) << "Esc ends the main dialog, and with it the program";
    // DialogsOpened records every template that was shown. Here only the main dialog's template
    // may appear.
    EXPECT_EQ(backend.DialogsOpened(), std::vector<int>{IDD_VELSTRO_DIALOG});
    EXPECT_TRUE(backend.Boxes().empty());
}

// Each way out is a plain function pointer taking the backend. The captureless lambdas convert to
// that pointer.
TEST_F(MainDialogTest, EveryWayOutEndsTheProgramWithoutAsking) {
    using Step = void (*)(velstro::gui::scripted::ScriptedBackend&);
    const std::pair<const char*, Step> ways[] = {
        {"Cancel", [](auto& b) { b.Click(kIdCancel); }},
        {"Esc", [](auto& b) { b.PressEscape(); }},
        {"close box", [](auto& b) { b.CloseBox(); }},
    };
    // The step is queued before the dialog runs. ScriptDone then shows that the dialog ended only
    // after it had used up every queued step.
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        leave(backend);
        EXPECT_EQ(RunProgram(), kIdCancel);
        EXPECT_TRUE(backend.ScriptDone()) << "the dialog ended before its script did";
        EXPECT_TRUE(backend.Boxes().empty()) << "nothing is asked on the way out";
    }
}

TEST_F(MainDialogTest, AboutEntryOpensTheAboutBoxWhichOkCloses) {
    // The script opens About from the system menu, presses Enter to close it with OK, checks that
    // the main dialog is on top again, and then leaves with Escape.
    backend.ChooseSystemMenu(IDM_ABOUTBOX)
        .Inspect([&] {
            EXPECT_EQ(Top().State().Template().id, IDD_ABOUTBOX);
            EXPECT_EQ(Top().State().Caption(), "バージョン情報 velstro");
        })
        .PressEnter()
        .Inspect([&] { EXPECT_EQ(Top().State().Template().id, IDD_VELSTRO_DIALOG); })
        .PressEscape();

    RunProgram();
    // The order of the list shows that About opened from the main dialog, and that no other dialog
    // opened.
    EXPECT_EQ(backend.DialogsOpened(), (std::vector<int>{IDD_VELSTRO_DIALOG, IDD_ABOUTBOX}));
}

TEST_F(MainDialogTest, ChosenFileShowsItsNameAndBecomesTheWorkingFolder) {
    const std::string image = MakeFile("image.bin");
    backend.Click(IDC_APP_PROGRAM)
        .ChooseFile(image)
        .Inspect([&] {
            EXPECT_EQ(Top().GetText(IDC_IMAGE_NAME), "image.bin");
            // The folder compared here is the canonical one made in the constructor.
            EXPECT_EQ(fs::current_path(), folder_)
                << "the loader is looked for beside the chosen image";
        })
        .PressEscape();
    RunProgram();

    // Each file dialog records its list of filters. This script opened exactly one file dialog.
    ASSERT_EQ(backend.FileDialogs().size(), 1u);
    const auto& filters = backend.FileDialogs()[0];
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, "BinaryData(*.bin,*.BIN)") << "raw binaries come first";
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.bin", "*.BIN"}));
    EXPECT_EQ(filters[1].patterns,
              (std::vector<std::string>{"*.mot", "*.srec", "*.s19", "*.s28", "*.s37", "*.hex"}));
}

TEST_F(MainDialogTest, CancelledFileDialogKeepsTheEarlierChoice) {
    const std::string first = MakeFile("first.bin");
    backend.Click(IDC_APP_PROGRAM).ChooseFile(first);
    backend.Click(IDC_APP_PROGRAM).CancelFileDialog();
    backend.Inspect([&] { EXPECT_EQ(Top().GetText(IDC_IMAGE_NAME), "first.bin"); });
    // The steps are Start, OK in the progress dialog, Cancel on the progress dialog, and Escape on
    // the main dialog. Those are the steps needed for a job to be created and for the program to
    // end.
    backend.Click(kIdOk).Click(kIdOk).Click(kIdCancel).PressEscape();
    RunProgram();
    ASSERT_NE(LastJob(), nullptr);
    EXPECT_EQ(LastJob()->Request().image, first);
}

TEST_F(MainDialogTest, StartWithEmptyNameOnlyShowsNoApplicationProgram) {
    struct Case {
        const char* name;
        bool chooseThenClear;
    };
    // Both cases run in one test against one backend, so boxes and opened dialogs accumulate
    // across the iterations.
    for (const Case& c : {Case{"nothing ever chosen", false}, Case{"chosen, then cleared", true}}) {
        SCOPED_TRACE(c.name);
        if (c.chooseThenClear) {
            backend.Click(IDC_APP_PROGRAM)
                .ChooseFile(MakeFile("image.bin"))
                .Type(IDC_IMAGE_NAME, "");
        }
        // DismissBox answers the modal warning. Without it the main dialog could not take the
        // Escape.
        backend.Select(IDC_PORT, "COM1").Click(kIdOk).DismissBox().PressEscape();
        // Boxes from the earlier iteration are still recorded, so the count is taken now to
        // require exactly one new box.
        const std::size_t boxesBefore = backend.Boxes().size();
        RunProgram();

        ASSERT_EQ(backend.Boxes().size(), boxesBefore + 1);
        const auto& box = backend.Boxes().back();
        EXPECT_EQ(box.text, "No Application Program");
        EXPECT_EQ(box.icon, velstro::gui::BoxIcon::kWarning);
        EXPECT_EQ(box.caption, velstro::gui::ExecutableTitle());
        EXPECT_TRUE(box.modal);
        // IDD_CHECKBOX is the template that Start opens in the other tests, so a count of zero
        // means Start went no further than the warning.
        EXPECT_EQ(std::count(backend.DialogsOpened().begin(), backend.DialogsOpened().end(),
                             IDD_CHECKBOX),
                  0)
            << "no progress dialog opens";
    }
}

TEST_F(MainDialogTest, StartHandsTheNamesToTheJob) {
    struct Case {
        const char* name;
        const char* chosenFile;  // nullptr: the file dialog is not used
        const char* typed;       // nullptr: the edit box is left as it is
        const char* port;        // nullptr: no port is picked
        const char* expectedAppName;
        // The job gets the full path only while the box still shows the chosen file's name, even
        // when that name was typed again. Any other text, even one differing only in letter case,
        // is passed on exactly as typed.
        bool chosenPathFirst;  // the chosen file's full path is opened first
    };
    const Case cases[] = {
        {"typed name only", nullptr, "typed.bin", "COM3", "typed.bin", false},
        {"typed name with folder", nullptr, "sub/typed.bin", "COM8", "sub/typed.bin", false},
        {"chosen file", "chosen.bin", nullptr, "COM1", "chosen.bin", true},
        {"chosen, then its own name typed again", "chosen.bin", "chosen.bin", "COM1", "chosen.bin",
         true},
        // Once the box shows another name, that name is the image.
        {"chosen, then another name typed", "chosen.bin", "other.bin", "COM2", "other.bin", false},
        {"chosen, then the name in other letter case", "chosen.bin", "Chosen.BIN", "COM2",
         "Chosen.BIN", false},
        {"no port picked", nullptr, "typed.bin", nullptr, "typed.bin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string chosenPath;
        if (c.chosenFile != nullptr) {
            chosenPath = MakeFile(c.chosenFile);
            backend.Click(IDC_APP_PROGRAM).ChooseFile(chosenPath);
        }
        if (c.typed != nullptr) backend.Type(IDC_IMAGE_NAME, c.typed);
        if (c.port != nullptr) backend.Select(IDC_PORT, c.port);
        backend
            .Click(kIdOk)  // Start
            .Inspect([&] { EXPECT_EQ(Top().State().Template().id, IDD_CHECKBOX); })
            .Click(kIdOk)  // OK in the progress dialog
            .Click(kIdCancel)
            .PressEscape();
        RunProgram();

        ASSERT_NE(LastJob(), nullptr);
        const velstro::engine::JobRequest& request = LastJob()->Request();
        EXPECT_EQ(request.loader, "h8s_user.bin");
        // For example, in "chosen, then its own name typed again" the box reads "chosen.bin", so
        // the image is the full path of folder_/chosen.bin. In "chosen, then another name typed"
        // it is "other.bin".
        EXPECT_EQ(request.image, c.chosenPathFirst ? chosenPath : c.expectedAppName);
        // When no port is picked, the job gets an empty port name.
        EXPECT_EQ(request.port, c.port != nullptr ? c.port : "");
    }
}

TEST_F(MainDialogTest, StartAgainHandsTheNamesAfresh) {
    // Two jobs run within one run of the main dialog. The Inspect between them checks the first
    // job before the second replaces it as LastJob.
    backend.Type(IDC_IMAGE_NAME, "one.bin").Select(IDC_PORT, "COM1");
    backend.Click(kIdOk).Click(kIdOk).Click(kIdCancel);
    backend.Inspect([&] {
        ASSERT_NE(LastJob(), nullptr);
        EXPECT_EQ(LastJob()->Request().image, "one.bin");
        EXPECT_EQ(LastJob()->Request().port, "COM1");
        EXPECT_EQ(Top().GetText(IDC_IMAGE_NAME), "one.bin") << "the main dialog keeps its texts";
    });
    backend.Type(IDC_IMAGE_NAME, "two.bin").Select(IDC_PORT, "COM5");
    backend.Click(kIdOk).Click(kIdOk).Click(kIdCancel).PressEscape();
    RunProgram();

    ASSERT_NE(LastJob(), nullptr);
    EXPECT_EQ(LastJob()->Request().image, "two.bin");
    EXPECT_EQ(LastJob()->Request().port, "COM5");
    // Workers records each worker that was started. Two progress dialogs, each with its own OK,
    // give two.
    EXPECT_EQ(backend.Workers().size(), 2u) << "one job per progress dialog";
}

}  // namespace
