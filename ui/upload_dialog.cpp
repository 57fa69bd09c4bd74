/*
 * Runs one upload job from a dialog. The Set* methods store the loader, image and port first. OK
 * builds a job from them, starts it on an idle-priority worker and starts a 50 ms timer. Each tick
 * copies the job's status into the phase text and progress bar. Cancel aborts the job and closes
 * the dialog. m_lastPhase is both the phase shown last and the started flag, and
 * ShowWaitForEarlierJob takes over ticks while an earlier worker's message box is open.
 */
#include "ui/upload_dialog.h"

#include <utility>

#include "engine/phase_text.h"
#include "gui/core/message_box.h"
#include "gui/core/thread.h"
#include "ui/engine_services.h"

using velstro::gui::AfxBeginThread;
using velstro::gui::BringWorkerBoxesToFront;
using velstro::gui::CDataExchange;
using velstro::gui::CDialog;
using velstro::gui::Command;
using velstro::gui::CRuntimeClass;
using velstro::gui::CWnd;
using velstro::gui::DDX_Control;
using velstro::gui::IDCANCEL;
using velstro::gui::IDOK;
using velstro::gui::LastWorkerStarted;
using velstro::gui::MessageMap;
using velstro::gui::THREAD_PRIORITY_IDLE;
using velstro::gui::TimerMessage;
using velstro::gui::UINT;
using velstro::gui::UINT_PTR;
using velstro::gui::WorkerBoxOpenBefore;

namespace {

constexpr UINT_PTR kStatusTimer = 1;
constexpr UINT kStatusPeriodMs = 50;
constexpr const char* kNotice = "Caution ! Don't power off during upload the Software.";
constexpr const char* kConnecting = "Connecting...";
// While an earlier job's box is open, that job holds the engine and this
// one waits for the user to close the box.
constexpr const char* kWaitForEarlierBox = "Waiting for the last message...";

// Gives first unless it is empty: ("", "b.bin") gives "b.bin", and two empty names give an empty
// one.
const std::string& FirstGiven(const std::string& first, const std::string& second) {
    return first.empty() ? second : first;
}

}  // namespace

CcheckBox::CcheckBox(CWnd* pParent) : CDialog(IDD, pParent) {}

CcheckBox::~CcheckBox() = default;

const CRuntimeClass* CcheckBox::RuntimeClass() {
    static const CRuntimeClass runtimeClass{"CcheckBox", CDialog::RuntimeClass()};
    return &runtimeClass;
}

const CRuntimeClass* CcheckBox::GetRuntimeClass() const {
    return RuntimeClass();
}

const MessageMap* CcheckBox::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {Command(IDOK, &CcheckBox::OnUploadOK), Command(IDCANCEL, &CcheckBox::OnUploadCancel),
         TimerMessage(&CcheckBox::OnUploadTimer)}};
    return &map;
}

void CcheckBox::SetLoaderFiles(std::string first, std::string second) {
    m_loaderFirst = std::move(first);
    m_loaderSecond = std::move(second);
}

void CcheckBox::SetApplicationFiles(std::string first, std::string second) {
    m_imageFirst = std::move(first);
    m_imageSecond = std::move(second);
}

void CcheckBox::SetPort(std::string name) {
    m_portName = std::move(name);
}

void CcheckBox::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_progressBar);
    DDX_Control(pDX, IDC_PHASE, m_phaseText);
    DDX_Control(pDX, IDC_NOTICE, m_noticeText);
}

void CcheckBox::OnUploadOK() {
    if (m_lastPhase != 0) return;  // one job per dialog

    SetTimer(kStatusTimer, kStatusPeriodMs, nullptr);
    m_phaseText.SetWindowText(kConnecting);
    m_noticeText.SetWindowText(kNotice);
    m_progressBar.SetRange(0, static_cast<short>(kProgressFull));
    m_lastPhase = kPhaseIdle;

    m_job = velstro::ui::MakeGuiJob({FirstGiven(m_loaderFirst, m_loaderSecond),
                                     FirstGiven(m_imageFirst, m_imageSecond), m_portName});
    AfxBeginThread(JobWorker{m_job}, THREAD_PRIORITY_IDLE, 0, 0, nullptr);
    // LastWorkerStarted is read straight after the thread starts, so m_worker names this job's
    // worker when WorkerBoxOpenBefore is asked.
    m_worker = LastWorkerStarted();
    ShowWaitForEarlierJob();
}

void CcheckBox::OnUploadCancel() {
    // m_lastPhase is zeroed first so that any later tick polls nothing from the aborted job.
    m_lastPhase = 0;
    if (m_job) m_job->Abort();
    CDialog::OnCancel();
}

void CcheckBox::OnUploadTimer(UINT_PTR nIDEvent) {
    // Nothing is polled before OK, after Cancel, or on ticks the earlier-job wait takes, including
    // the tick on which that wait ends.
    if (m_lastPhase != 0 && !ShowWaitForEarlierJob()) {
        const auto [phase, progress] = m_job->Status();
        if (phase == m_lastPhase) {
            m_progressBar.SetPos(progress);
        } else {
            // The progress read with a new phase may still be the previous
            // phase's, so this tick shows the phase only.
            m_lastPhase = phase;
            ShowPhase(phase);
        }
    }
    CDialog::OnTimer(nIDEvent);
}

void CcheckBox::ShowPhase(int phase) {
    // Idle is this job's own start, which an earlier job's last status read
    // just before it may have covered: it looks as right after OK.
    const char* text = phase == kPhaseIdle ? kConnecting : PhaseText(phase);
    // PhaseText may give null for a code it has no text for. The new phase is then recorded, but
    // the old text and bar stay.
    if (text == nullptr) return;
    m_phaseText.SetWindowText(text);
    // Each new phase restarts the bar at 0; the finished phase keeps the bar where it was.
    if (phase != kPhaseFinished) {
        m_progressBar.SetRange(0, static_cast<short>(kProgressFull));
        m_progressBar.SetPos(0);
    }
}

bool CcheckBox::ShowWaitForEarlierJob() {
    const bool waiting = WorkerBoxOpenBefore(m_worker);
    // Holds only on the first tick after a shown wait. If ticks 1 to 3 wait and tick 4 does not,
    // only tick 4 sees it: the phase goes back to Idle, and polling resumes on tick 5.
    const bool waitEnds = m_waitShown && !waiting;
    if (waiting && !m_waitShown) {
        m_phaseText.SetWindowText(kWaitForEarlierBox);
        BringWorkerBoxesToFront();
    } else if (waitEnds) {
        // The earlier job lets go; this one starts as after OK.
        m_phaseText.SetWindowText(kConnecting);
        m_lastPhase = kPhaseIdle;
    }
    m_waitShown = waiting;
    return waiting || waitEnds;
}
