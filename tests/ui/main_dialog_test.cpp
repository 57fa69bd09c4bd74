// The main dialog and the application object: start-up, the image and port
// choice, Start, and the About entry.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gui/core/message_box.h"
#include "gui/core/win_app.h"
#include "platform/serial_ports.h"
#include "res/resource.h"
#include "tests/ui/ui_fixture.h"
#include "ui/main_app.h"

using velstro::gui::AfxGetApp;
using velstro::gui::IDCANCEL;
using velstro::gui::IDOK;
using velstro::gui::MB_OK;

namespace {

namespace fs = std::filesystem;

// A folder of its own for the file dialog to choose from; the working
// directory is put back afterwards, since choosing a file changes it.
class MainDialogTest : public UiTest {
  protected:
    MainDialogTest() : folder_(fs::temp_directory_path() / fs::path("velstro-ui-XXXXXX")) {
        std::string pattern = folder_.string();
        folder_ = mkdtemp(pattern.data());
        folder_ = fs::canonical(folder_);
        start_ = fs::current_path();
    }
    ~MainDialogTest() override {
        fs::current_path(start_);
        fs::remove_all(folder_);
    }

    std::string MakeFile(const std::string& name) {
        const fs::path path = folder_ / name;
        std::ofstream(path) << "image";
        return path.string();
    }

    // Runs the program's start-up; returns what InitInstance returned.
    bool RunProgram() { return theApp.InitInstance(); }

    fs::path folder_;
    fs::path start_;
};

TEST_F(MainDialogTest, StartsWithEmptyNameAndEightPortsNoneChosen) {
    backend.Inspect([&] {
        auto& dialog = Top();
        EXPECT_EQ(dialog.Template().id, IDD_VELSTRO_DIALOG);
        EXPECT_EQ(dialog.GetText(IDC_IMAGE_NAME), "");
        // COM1 to COM8 first, in order; then the ports this machine has.
        std::vector<std::string> ports{"COM1", "COM2", "COM3", "COM4",
                                       "COM5", "COM6", "COM7", "COM8"};
        for (const auto& p : velstro::platform::ListSerialPorts()) ports.push_back(p.path);
        EXPECT_EQ(dialog.Control(IDC_PORT).items, ports);
        EXPECT_EQ(dialog.Control(IDC_PORT).selection, -1) << "no port is chosen at start";
        EXPECT_EQ(dialog.GetText(IDC_PORT), "");

        const auto& menu = dialog.SystemMenu();
        ASSERT_GE(menu.size(), 2u);
        EXPECT_TRUE(menu[menu.size() - 2].separator) << "the About entry comes after a separator";
        EXPECT_EQ(menu.back().commandId, IDM_ABOUTBOX);
        EXPECT_EQ(menu.back().text, "バージョン情報 velstro1.01(&A)...");

        ASSERT_NE(dialog.BigIcon(), nullptr);
        EXPECT_EQ(dialog.BigIcon()->id, IDR_MAINFRAME);
        EXPECT_EQ(dialog.SmallIcon(), dialog.BigIcon());
    });
    backend.PressEscape();

    EXPECT_FALSE(RunProgram()) << "the program ends when the main dialog ends";
    EXPECT_EQ(backend.DialogsOpened(), std::vector<int>{IDD_VELSTRO_DIALOG});
    EXPECT_TRUE(backend.Boxes().empty());
}

TEST_F(MainDialogTest, EveryWayOutEndsTheProgramWithoutAsking) {
    using Step = void (*)(velstro::gui::scripted::ScriptedBackend&);
    const std::pair<const char*, Step> ways[] = {
        {"Cancel", [](auto& b) { b.Click(IDCANCEL); }},
        {"Esc", [](auto& b) { b.PressEscape(); }},
        {"close box", [](auto& b) { b.CloseBox(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        leave(backend);
        EXPECT_FALSE(RunProgram());
        EXPECT_TRUE(backend.ScriptDone()) << "the dialog ended before its script did";
        EXPECT_TRUE(backend.Boxes().empty()) << "nothing is asked on the way out";
    }
}

TEST_F(MainDialogTest, AboutEntryOpensTheAboutBoxWhichOkCloses) {
    backend.ChooseSystemMenu(IDM_ABOUTBOX)
        .Inspect([&] {
            EXPECT_EQ(Top().Template().id, IDD_ABOUTBOX);
            EXPECT_EQ(Top().Caption(), "バージョン情報 velstro");
        })
        .PressEnter()
        .Inspect([&] { EXPECT_EQ(Top().Template().id, IDD_VELSTRO_DIALOG); })
        .PressEscape();

    RunProgram();
    EXPECT_EQ(backend.DialogsOpened(), (std::vector<int>{IDD_VELSTRO_DIALOG, IDD_ABOUTBOX}));
}

// Minimised, the dialog paints the program icon in the middle of its client
// area, the halves truncated toward zero, after erasing the icon's
// background with the same paint context.
TEST_F(MainDialogTest, MinimisedWindowPaintsTheIconInTheMiddle) {
    struct Case {
        int width, height, iconSize;
        int x, y;
    };
    const Case cases[] = {
        {36, 36, 32, 2, 2},     // (36 - 32 + 1) / 2 = 2
        {37, 40, 32, 3, 4},     // odd: the extra pixel goes right
        {160, 28, 32, 64, -1},  // lower than the icon: (28 - 32 + 1) / 2 = -1
        {20, 0, 32, -5, -15},   // negative halves go toward zero
        {48, 48, 48, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", icon " +
                     std::to_string(c.iconSize));
        backend.iconSize = c.iconSize;
        backend.Minimise(c.width, c.height)
            .Inspect([&] {
                const std::vector<std::string> want = {
                    "begin 1", "message 39 1 0",
                    "icon 1 " + std::to_string(c.x) + " " + std::to_string(c.y) + " 128", "end 1"};
                EXPECT_EQ(Top().Painting(), want);
            })
            .PressEscape();
        RunProgram();
    }
}

TEST_F(MainDialogTest, ChosenFileShowsItsNameAndBecomesTheWorkingFolder) {
    const std::string image = MakeFile("image.bin");
    backend.Click(IDC_APP_PROGRAM)
        .ChooseFile(image)
        .Inspect([&] {
            EXPECT_EQ(Top().GetText(IDC_IMAGE_NAME), "image.bin");
            EXPECT_EQ(fs::current_path(), folder_)
                << "the loader is looked for beside the chosen image";
        })
        .PressEscape();
    RunProgram();

    ASSERT_EQ(backend.FileDialogs().size(), 1u);
    const auto& request = backend.FileDialogs()[0];
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].name, "BinaryData(*.bin,*.BIN)") << "raw binaries come first";
    EXPECT_EQ(request.filters[0].patterns, (std::vector<std::string>{"*.bin", "*.BIN"}));
    EXPECT_EQ(request.filters[1].patterns,
              (std::vector<std::string>{"*.mot", "*.srec", "*.s19", "*.s28", "*.s37", "*.hex"}));
}

TEST_F(MainDialogTest, CancelledFileDialogKeepsTheEarlierChoice) {
    const std::string first = MakeFile("first.bin");
    backend.Click(IDC_APP_PROGRAM).ChooseFile(first);
    backend.Click(IDC_APP_PROGRAM).CancelFileDialog();
    backend.Inspect([&] { EXPECT_EQ(Top().GetText(IDC_IMAGE_NAME), "first.bin"); });
    backend.Click(IDOK).Click(IDOK).Click(IDCANCEL).PressEscape();
    RunProgram();
    ASSERT_NE(LastJob(), nullptr);
    EXPECT_EQ(LastJob()->Request().image, first);
}

TEST_F(MainDialogTest, StartWithEmptyNameOnlyShowsNoApplicationProgram) {
    struct Case {
        const char* name;
        bool chooseThenClear;
    };
    for (const Case& c : {Case{"nothing ever chosen", false}, Case{"chosen, then cleared", true}}) {
        SCOPED_TRACE(c.name);
        if (c.chooseThenClear) {
            backend.Click(IDC_APP_PROGRAM)
                .ChooseFile(MakeFile("image.bin"))
                .Type(IDC_IMAGE_NAME, "");
        }
        backend.Select(IDC_PORT, "COM1").Click(IDOK).DismissBox().PressEscape();
        const std::size_t boxesBefore = backend.Boxes().size();
        RunProgram();

        ASSERT_EQ(backend.Boxes().size(), boxesBefore + 1);
        const auto& box = backend.Boxes().back();
        EXPECT_EQ(box.text, "No Application Program");
        EXPECT_EQ(box.type, MB_OK);
        EXPECT_EQ(box.caption, AfxGetApp()->AppTitle());
        EXPECT_TRUE(box.modal);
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
            .Click(IDOK)  // Start
            .Inspect([&] { EXPECT_EQ(Top().Template().id, IDD_CHECKBOX); })
            .Click(IDOK)  // OK in the progress dialog
            .Click(IDCANCEL)
            .PressEscape();
        RunProgram();

        ASSERT_NE(LastJob(), nullptr);
        const velstro::engine::JobRequest& request = LastJob()->Request();
        EXPECT_EQ(request.loader, "h8s_user.bin");
        EXPECT_EQ(request.image, c.chosenPathFirst ? chosenPath : c.expectedAppName);
        EXPECT_EQ(request.port, c.port != nullptr ? c.port : "");
    }
}

TEST_F(MainDialogTest, StartAgainHandsTheNamesAfresh) {
    backend.Type(IDC_IMAGE_NAME, "one.bin").Select(IDC_PORT, "COM1");
    backend.Click(IDOK).Click(IDOK).Click(IDCANCEL);
    backend.Inspect([&] {
        ASSERT_NE(LastJob(), nullptr);
        EXPECT_EQ(LastJob()->Request().image, "one.bin");
        EXPECT_EQ(LastJob()->Request().port, "COM1");
        EXPECT_EQ(Top().GetText(IDC_IMAGE_NAME), "one.bin") << "the main dialog keeps its texts";
    });
    backend.Type(IDC_IMAGE_NAME, "two.bin").Select(IDC_PORT, "COM5");
    backend.Click(IDOK).Click(IDOK).Click(IDCANCEL).PressEscape();
    RunProgram();

    ASSERT_NE(LastJob(), nullptr);
    EXPECT_EQ(LastJob()->Request().image, "two.bin");
    EXPECT_EQ(LastJob()->Request().port, "COM5");
    EXPECT_EQ(backend.Workers().size(), 2u) << "one job per progress dialog";
}

}  // namespace
