#include "gui/core/dialog.h"

#include <algorithm>

#include "gui/core/runtime.h"
#include "gui/core/win_app.h"

namespace velstro::gui {

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (pDX == nullptr || pDX->m_pDlgWnd == nullptr) return;
    pDX->m_pDlgWnd->Bind(nIDC, rControl);
}

CDialog::CDialog(UINT nIDTemplate, CWnd* /*pParentWnd*/) : templateId_(nIDTemplate) {}

CDialog::~CDialog() = default;

const CRuntimeClass* CDialog::RuntimeClass() {
    static const CRuntimeClass runtimeClass{"CDialog", CWnd::RuntimeClass()};
    return &runtimeClass;
}

const CRuntimeClass* CDialog::GetRuntimeClass() const {
    return RuntimeClass();
}

const MessageMap* CDialog::GetMessageMap() const {
    static const MessageMap map{
        CWnd::GetMessageMap(),
        {Command(IDOK, &CDialog::OnOK), Command(IDCANCEL, &CDialog::OnCancel)}};
    return &map;
}

int CDialog::DoModal() {
    const DialogTemplate* dialog = FindDialogTemplate(static_cast<int>(templateId_));
    if (dialog == nullptr) return -1;
    if (ProgramEnding()) return IDABORT;

    DialogModel model(*dialog, *this);
    std::unique_ptr<DialogPeer> peer = CurrentBackend().CreateDialogWindow(model);
    model.SetPeer(peer.get());
    Attach(model, 0, (dialog->style & kStyleSysMenu) != 0);
    OnInitDialog();
    const int result = peer->RunModal();

    // The window goes now; the members that stood for it become unbound.
    for (CWnd* control : bound_) control->Detach();
    bound_.clear();
    Detach();
    model.SetPeer(nullptr);
    return result;
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::EndDialog(int result) {
    if (Peer() != nullptr) Peer()->EndModal(result);
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

void CDialog::OnOK() {
    if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return true;
}

void CDialog::OnUnhandledCommand(UINT id) {
    // Commands that the dialog leaves go on to the application object.
    if (CWinApp* app = AfxGetApp()) {
        WindowMessage message{MessageType::kCommand, id};
        app->RouteMessage(message);
    }
}

void CDialog::OnWindowMessage(WindowMessage& message) {
    Dispatch(message);
}

void CDialog::Bind(int id, CWnd& control) {
    if (Model() == nullptr || control.IsBound() || Model()->Control(id) == nullptr) return;
    control.Attach(*Model(), id, false);
    bound_.push_back(&control);
}

}  // namespace velstro::gui
