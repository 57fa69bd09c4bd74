#include "gui/core/wnd.h"

bool CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, const std::string& newItem) {
    if (peer_ == nullptr) return false;
    if ((flags & MF_SEPARATOR) != 0) {
        peer_->AppendSystemMenuSeparator();
    } else {
        peer_->AppendSystemMenuItem(static_cast<unsigned>(idNewItem), newItem);
    }
    return true;
}

const CRuntimeClass* CWnd::RuntimeClass() {
    static const CRuntimeClass runtimeClass{"CWnd", CObject::RuntimeClass()};
    return &runtimeClass;
}

const CRuntimeClass* CWnd::GetRuntimeClass() const {
    return RuntimeClass();
}

void CWnd::GetWindowText(std::string& text) const {
    text = peer_ != nullptr ? peer_->GetText(id_) : std::string();
}

void CWnd::SetWindowText(const std::string& text) {
    if (peer_ != nullptr) peer_->SetText(id_, text);
}

CMenu* CWnd::GetSystemMenu(bool /*revert*/) {
    return peer_ != nullptr && id_ == 0 && hasSystemMenu_ ? &systemMenu_ : nullptr;
}

void CWnd::SetIcon(HICON icon, bool bigIcon) {
    if (peer_ != nullptr) peer_->SetIcon(icon, bigIcon);
}

bool CWnd::IsIconic() const {
    return peer_ != nullptr && peer_->IsIconic();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return peer_ != nullptr ? peer_->SendWindowMessage(message, wParam, lParam) : 0;
}

void CWnd::GetClientRect(CRect* rect) const {
    if (rect == nullptr) return;
    const velstro::gui::DialogPeer::Size size =
        peer_ != nullptr ? peer_->ClientSize() : velstro::gui::DialogPeer::Size{};
    *rect = CRect{0, 0, size.width, size.height};
}

UINT_PTR CWnd::SetTimer(UINT_PTR idEvent, UINT elapseMs, void* /*timerProc*/) {
    if (peer_ == nullptr || idEvent == 0) return 0;
    peer_->SetTimer(static_cast<unsigned>(idEvent), elapseMs);
    return idEvent;
}

bool CWnd::KillTimer(UINT_PTR idEvent) {
    if (peer_ == nullptr) return false;
    peer_->KillTimer(static_cast<unsigned>(idEvent));
    return true;
}

void CWnd::Attach(velstro::gui::DialogPeer& peer, int id, bool hasSystemMenu) {
    peer_ = &peer;
    id_ = id;
    hasSystemMenu_ = hasSystemMenu;
    systemMenu_.peer_ = hasSystemMenu ? &peer : nullptr;
}

void CWnd::Detach() {
    peer_ = nullptr;
    systemMenu_.peer_ = nullptr;
}

void CWnd::OnSysCommand(UINT nID, LPARAM /*lParam*/) {
    // The close box arrives as SC_CLOSE and ends a dialog like Cancel.
    if ((nID & 0xFFF0) == SC_CLOSE) {
        velstro::gui::WindowMessage cancel{velstro::gui::MessageType::kCommand, IDCANCEL};
        Dispatch(cancel);
    }
}

void CWnd::OnTimer(UINT_PTR /*nIDEvent*/) {}

void CWnd::OnPaint() {}

void CWnd::Dispatch(velstro::gui::WindowMessage& message) {
    using velstro::gui::MessageType;
    if (RouteMessage(message)) return;
    switch (message.type) {
        case MessageType::kCommand:
            OnUnhandledCommand(message.id);
            break;
        case MessageType::kSysCommand:
            OnSysCommand(message.id, message.param);
            break;
        case MessageType::kTimer:
            OnTimer(message.id);
            break;
        case MessageType::kPaint:
            OnPaint();
            break;
        case MessageType::kQueryDragIcon:
            break;
    }
}

void CWnd::OnUnhandledCommand(UINT /*id*/) {}
