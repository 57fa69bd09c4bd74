#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/upload_job.h"
#include "gui/core/controls.h"
#include "gui/core/dialog.h"
#include "res/resource.h"

// The body of a progress dialog's worker: runs the dialog's job, which it
// shares, so the worker may outlive the dialog.
struct JobWorker {
    std::shared_ptr<velstro::engine::UploadJob> job;
    void operator()() const { job->Run(); }
};

// The progress dialog: OK starts one upload job, a 50 ms timer shows the
// job's phase and progress, Cancel aborts the job and ends the dialog. It
// never waits for the job's worker, which may outlive it.
class CcheckBox : public velstro::gui::CDialog {
  public:
    enum { IDD = IDD_CHECKBOX };

    explicit CcheckBox(velstro::gui::CWnd* pParent = nullptr);
    ~CcheckBox() override;

    static const velstro::gui::CRuntimeClass* RuntimeClass();
    const velstro::gui::CRuntimeClass* GetRuntimeClass() const override;
    const velstro::gui::MessageMap* GetMessageMap() const override;

    // The names for the job, each pair's first unless it is empty;
    // nothing is tested.
    void SetLoaderFiles(std::string first, std::string second);
    void SetApplicationFiles(std::string first, std::string second);
    void SetPort(std::string name);

  protected:
    void DoDataExchange(velstro::gui::CDataExchange* pDX) override;

    void OnUploadOK();
    void OnUploadCancel();
    void OnUploadTimer(velstro::gui::UINT_PTR nIDEvent);

    std::shared_ptr<velstro::engine::UploadJob> m_job;
    std::string m_loaderFirst;
    std::string m_loaderSecond;
    std::string m_imageFirst;
    std::string m_imageSecond;
    std::string m_portName;
    velstro::gui::CProgressCtrl m_progressBar;
    velstro::gui::CStatic m_phaseText;
    // 0 while no job has been started from this dialog; then the phase code
    // shown last. So it is also the dialog's "started" flag.
    std::int32_t m_lastPhase = 0;
    velstro::gui::CStatic m_noticeText;

  private:
    void ShowPhase(int phase);
    // True when the tick is taken by the wait for an earlier job's box.
    bool ShowWaitForEarlierJob();

    // The worker that runs this dialog's job (AfxBeginThread's order), and
    // whether the dialog says that the job waits for an earlier job's box.
    std::uint64_t m_worker = 0;
    bool m_waitShown = false;
};
