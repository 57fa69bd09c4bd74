#pragma once

#include "gui/core/win_types.h"
#include "gui/core/wnd.h"

namespace velstro::gui {

// Painting of a window by its own handler: a paint context for the length
// of the handler, opened and closed with the window's paint message.
class CPaintDC {
  public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC GetSafeHdc() const { return context_; }
    bool DrawIcon(int x, int y, HICON icon);

  private:
    DialogPeer* peer_;
    HDC context_;
};

// A system metric (SM_CXICON, SM_CYICON), in pixels.
int GetSystemMetrics(int index);

}  // namespace velstro::gui
