/*
 * CWnd passes text to its dialog model and icons, timers, messages and sizes to the model's peer.
 * An unbound object answers with empty text, zero or false. Attach binds the object and Detach
 * unbinds it. Dispatch offers each message to the maps first and only then to the default
 * handlers, and OnSysCommand dispatches the close box again as IDCANCEL.
 */
#include "gui/core/wnd.h"

namespace velstro::gui {

bool CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, const std::string& newItem) {
    if (peer_ == nullptr) return false;
    // Command id 0 is the peer's separator.
    const bool separator = (flags & MF_SEPARATOR) != 0;
    // A text entry with id 0 is refused because the peer would read it as a separator.
    if (!separator && idNewItem == 0) return false;
    peer_->AppendSystemMenu(separator ? 0 : static_cast<unsigned>(idNewItem), newItem);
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
    text = model_ != nullptr ? model_->GetText(id_) : std::string();
}

void CWnd::SetWindowText(const std::string& text) {
    if (model_ != nullptr) model_->SetText(id_, text);
}

CMenu* CWnd::GetSystemMenu(bool /*revert*/) {
    // Only a bound window (id 0) that was attached with a system menu hands one out; controls get
    // nullptr.
    return Peer() != nullptr && id_ == 0 && hasSystemMenu_ ? &systemMenu_ : nullptr;
}

void CWnd::SetIcon(HICON icon, bool bigIcon) {
    if (Peer() != nullptr) Peer()->SetIcon(icon, bigIcon);
}

bool CWnd::IsIconic() const {
    return Peer() != nullptr && Peer()->IsIconic();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return Peer() != nullptr ? Peer()->SendWindowMessage(message, wParam, lParam) : 0;
}

void CWnd::GetClientRect(CRect* rect) const {
    if (rect == nullptr) return;
    const DialogPeer::Size size = Peer() != nullptr ? Peer()->ClientSize() : DialogPeer::Size{};
    *rect = CRect{0, 0, size.width, size.height};
}

UINT_PTR CWnd::SetTimer(UINT_PTR idEvent, UINT elapseMs, void* /*timerProc*/) {
    // Id 0 is refused with 0, the failure value; otherwise the given id is returned as the timer's
    // id.
    if (Peer() == nullptr || idEvent == 0) return 0;
    Peer()->SetTimer(static_cast<unsigned>(idEvent), elapseMs);
    return idEvent;
}

bool CWnd::KillTimer(UINT_PTR idEvent) {
    if (Peer() == nullptr) return false;
    Peer()->KillTimer(static_cast<unsigned>(idEvent));
    return true;
}

void CWnd::Attach(DialogModel& model, int id, bool hasSystemMenu) {
    model_ = &model;
    id_ = id;
    hasSystemMenu_ = hasSystemMenu;
    // Without a system menu the menu has no peer, so AppendMenu on it returns false.
    systemMenu_.peer_ = hasSystemMenu ? model.Peer() : nullptr;
}

void CWnd::Detach() {
    model_ = nullptr;
    // id_ stays, but with model_ null Peer() is null and GetSystemMenu returns nullptr.
    systemMenu_.peer_ = nullptr;
}

void CWnd::OnSysCommand(UINT nID, LPARAM /*lParam*/) {
    // The close box arrives as SC_CLOSE and ends a dialog like Cancel.
    if ((nID & 0xFFF0) == SC_CLOSE) {
        WindowMessage cancel{MessageType::kCommand, IDCANCEL};
        // Goes through the maps as a command, so an IDCANCEL entry handles it; unmapped, it
        // reaches OnUnhandledCommand.
        Dispatch(cancel);
    }
}

void CWnd::OnTimer(UINT_PTR /*nIDEvent*/) {}

void CWnd::OnPaint() {}

void CWnd::Dispatch(WindowMessage& message) {
    // The defaults below run only when no map took the message.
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
        // No default; result stays as the caller or a map left it.
        case MessageType::kQueryDragIcon:
            break;
    }
}

void CWnd::OnUnhandledCommand(UINT /*id*/) {}

}  // namespace velstro::gui
