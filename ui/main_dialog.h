#pragma once

#include <string>

#include "gui/core/dialog.h"

namespace velstro::ui {

// The main dialog: the user picks the application image and the port, and
// Start opens the progress dialog with the names filled in. The program
// runs for as long as it is open.
class MainDialog {
  public:
    MainDialog();
    int RunModal() { return dialog_.RunModal(); }

  private:
    void Browse();
    void Start();

    gui::Dialog dialog_;
    std::string imagePath_;  // empty until a file is chosen in the file dialog
    // The name the file dialog put in the edit box: imagePath_ stands for
    // the image only while the box still shows it.
    std::string chosenName_;
};

}  // namespace velstro::ui
