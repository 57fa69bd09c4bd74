/*
 * Opens a paint context through the window's peer for this object's lifetime.
 */
#include "gui/core/paint_dc.h"

#include "gui/core/runtime.h"

namespace velstro::gui {

CPaintDC::CPaintDC(CWnd* window)
    : peer_(window != nullptr ? window->PaintPeer() : nullptr),
      context_(peer_ != nullptr ? peer_->BeginPaint() : 0) {}

CPaintDC::~CPaintDC() {
    if (peer_ != nullptr) peer_->EndPaint(context_);
}

bool CPaintDC::DrawIcon(int x, int y, HICON icon) {
    if (peer_ == nullptr || icon == nullptr) return false;
    peer_->DrawIcon(context_, x, y, icon);
    return true;
}

int GetSystemMetrics(int index) {
    return CurrentBackend().SystemMetric(index);
}

}  // namespace velstro::gui
