#include "ui/main_dialog.h"

#include <algorithm>
#include <iterator>

#include "gui/core/file_dialog.h"
#include "gui/core/message_box.h"
#include "gui/core/paint_dc.h"
#include "gui/core/win_app.h"
#include "platform/serial_ports.h"
#include "ui/about_dialog.h"
#include "ui/upload_dialog.h"

using velstro::gui::AfxGetApp;
using velstro::gui::AfxMessageBox;
using velstro::gui::CDataExchange;
using velstro::gui::CDialog;
using velstro::gui::CFileDialog;
using velstro::gui::CMenu;
using velstro::gui::Command;
using velstro::gui::CPaintDC;
using velstro::gui::CRect;
using velstro::gui::CWnd;
using velstro::gui::DDX_Control;
using velstro::gui::GetSystemMetrics;
using velstro::gui::HICON;
using velstro::gui::ICON_BIG;
using velstro::gui::ICON_SMALL;
using velstro::gui::IDCANCEL;
using velstro::gui::IDOK;
using velstro::gui::LoadString;
using velstro::gui::LPARAM;
using velstro::gui::MB_OK;
using velstro::gui::MessageMap;
using velstro::gui::MF_SEPARATOR;
using velstro::gui::MF_STRING;
using velstro::gui::OFN_HIDEREADONLY;
using velstro::gui::OFN_OVERWRITEPROMPT;
using velstro::gui::PaintMessage;
using velstro::gui::QueryDragIconMessage;
using velstro::gui::SM_CXICON;
using velstro::gui::SM_CYICON;
using velstro::gui::SysCommandMessage;
using velstro::gui::UINT;
using velstro::gui::WM_ICONERASEBKGND;

namespace {

// The loader that the device runs; looked for in the working directory.
constexpr const char* kLoaderFile = "h8s_user.bin";

// Raw binaries first, the form the device's image comes in and the filter
// the dialog opens with; then the load files of the H8S toolchains, which
// the engine makes into the same image.
constexpr const char* kImageFilter =
    "BinaryData(*.bin,*.BIN)|*.bin;*.BIN|"
    "LoadFiles(*.mot,*.srec,*.s19,*.s28,*.s37,*.hex)|*.mot;*.srec;*.s19;*.s28;*.s37;*.hex||";

// Size of the open-file-name record without the fields added in Windows
// 2000: every Windows version takes this record.
constexpr UINT kOpenFileNameRecordSize = 76;

constexpr const char* kPorts[] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};

}  // namespace

CMainDlg::CMainDlg(CWnd* pParent) : CDialog(IDD, pParent) {
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

CMainDlg::~CMainDlg() = default;

const MessageMap* CMainDlg::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {SysCommandMessage(&CMainDlg::OnSysCommand), PaintMessage(&CMainDlg::OnPaint),
         QueryDragIconMessage(&CMainDlg::OnQueryDragIcon), Command(IDCANCEL, &CMainDlg::OnCancel),
         Command(IDC_APP_PROGRAM, &CMainDlg::OnBrowse), Command(IDOK, &CMainDlg::OnStart)}};
    return &map;
}

void CMainDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IMAGE_NAME, m_imageEdit);
    DDX_Control(pDX, IDC_PORT, m_portCombo);
}

bool CMainDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CMenu* pSysMenu = GetSystemMenu(false)) {
        const std::string strAboutMenu = LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.empty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, ICON_BIG);
    SetIcon(m_hIcon, ICON_SMALL);

    for (const char* port : kPorts) m_portCombo.AddString(port);
    // Then the other ports this machine really has, each once, by the name
    // that opens it, after COM8 and in the system's order: sorting would put
    // the paths first.
    for (const auto& port : velstro::platform::ListSerialPorts()) {
        if (std::find(std::begin(kPorts), std::end(kPorts), port.path) == std::end(kPorts))
            m_portCombo.InsertString(-1, port.path);
    }

    return true;
}

void CMainDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CMainDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    // Minimised: the program icon in the middle of the window.
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, dc.GetSafeHdc(), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HICON CMainDlg::OnQueryDragIcon() {
    return m_hIcon;
}

void CMainDlg::OnBrowse() {
    CFileDialog myDLG(true, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kImageFilter,
                      nullptr, kOpenFileNameRecordSize);
    if (myDLG.DoModal() != IDOK) return;
    m_imagePath = myDLG.GetPathName();
    m_imageName = myDLG.GetFileName();
    m_chosenName = m_imageName;
    m_imageEdit.SetWindowText(m_imageName);
}

void CMainDlg::OnStart() {
    m_loaderName = kLoaderFile;

    std::string testbuff;
    m_imageEdit.GetWindowText(testbuff);
    const bool imageMissing = testbuff.empty();
    if (!imageMissing) m_imageName = testbuff;
    // A name typed over the chosen one is what the user now means; the box
    // must never show one file while the device gets another.
    const std::string imagePath = testbuff == m_chosenName ? m_imagePath : std::string();

    std::string port;
    m_portCombo.GetWindowText(testbuff);
    if (!testbuff.empty()) port = testbuff;

    if (imageMissing) {
        AfxMessageBox("No Application Program", MB_OK);
        return;
    }

    CcheckBox checkBox;
    checkBox.SetLoaderFiles(m_loaderAltName, m_loaderName);
    checkBox.SetApplicationFiles(imagePath, m_imageName);
    checkBox.SetPort(port);
    checkBox.DoModal();
}
