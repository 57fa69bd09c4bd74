#pragma once

#include "gui/core/dialog.h"
#include "res/resource.h"

namespace velstro::ui {

// The About box: the program's name, version and notice; OK closes it.
class AboutDialog {
  public:
    int RunModal() { return dialog_.RunModal(); }

  private:
    gui::Dialog dialog_{IDD_ABOUTBOX};
};

}  // namespace velstro::ui
