#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/gtk/gtk_holders.h"
#include "gui/gtk/gtk_icons.h"

namespace velstro::gui::gtk {

// What the window manager offers on a window besides moving and closing it.
struct WindowFunctions {
    bool minimize;
    bool maximize;
    bool resize;
};
void OfferWindowFunctions(GtkWidget* window, WindowFunctions offered);

// Keeps a window that sizes itself to its contents within the screen.
void FitOnScreen(GtkWindow* window);
void LetScrolledWindowsNarrow(GtkWidget* widget);
void ShortenLongLabels(GtkWidget* widget);

// The backend on GTK 3. Each modal dialog or box runs a nested main loop;
// posts from other threads wake the default main context once.
class GtkBackend : public Backend {
  public:
    GtkBackend();
    ~GtkBackend() override;

    std::unique_ptr<DialogWindow> CreateDialogWindow(Dialog& dialog) override;
    void RunMessageBox(const MessageBoxRequest& request) override;
    void ShowMessageBox(const MessageBoxRequest& request, std::function<void()> done) override;
    std::optional<std::string> RunFileDialog(const std::vector<FileFilter>& filters) override;
    void EndAllModalLoops() override;
    void RaiseWorkerBoxes() override;
    void WatchDescriptor(int descriptor, std::function<void()> ready) override;
    void WakeUiThread() override;

    // For the dialog windows.
    IconCache& Icons() { return icons_; }
    // The window over which a new modal window goes, or nullptr.
    GtkWindow* TopWindow() const;
    // Runs a nested loop with window as the top modal window until
    // QuitModal(loop) or the program's end.
    void RunModalLoop(GtkWindow* window, GMainLoop* loop);

  private:
    struct Level {
        GtkWindow* window;
        GMainLoop* loop;
    };
    static gboolean RunPostedThunk(gpointer self);
    GtkWidget* NewMessageBox(const MessageBoxRequest& request, GtkWindow* parent,
                             bool destroyWithParent) const;

    std::vector<Level> levels_;
    std::vector<GObjectRef<GtkCssProvider>> styles_;
    IconCache icons_;
    std::map<GtkWidget*, TopLevelRef> workerBoxes_;  // open boxes that a worker waits on
    std::vector<std::unique_ptr<std::function<void()>>> watchers_;
    std::vector<SourceId> watches_;
};

}  // namespace velstro::gui::gtk
