#pragma once

#include <functional>
#include <string>

namespace velstro::gui::scripted {

// One user action (or look) that the innermost modal loop consumes.
struct ScriptStep {
    enum class Kind {
        kClick,             // a push button: its command
        kEnter,             // the dialog's default command
        kEscape,            // Cancel
        kCloseBox,          // the window's close box
        kType,              // replaces an edit box's text, as typing does
        kSelect,            // picks the entry with this text in a list
        kTick,              // every running timer of the dialog fires once
        kSystemMenu,        // chooses the system-menu entry with this command id
        kDismissBox,        // OK in the innermost modal message box
        kDismissWorkerBox,  // OK in the oldest box that a worker is waiting on
        kChooseFile,        // the file dialog returns this path
        kCancelFile,        // the file dialog is cancelled
        kAwaitPosted,       // waits for another thread's post and runs it
        kInspect,           // runs a look at the state, inside the loop
    };
    Kind kind;
    int id = 0;
    std::string text;
    std::function<void()> inspect;
};

}  // namespace velstro::gui::scripted
