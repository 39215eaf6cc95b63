// The gray adjustment frame (166): one adjustment pane (colour balance 147, density 148 or
// gradation 149) above the "Confirm Settings" area with the response curves, their check boxes
// and the check-pattern print. It reads the paper and serial number when it opens, names the
// printer's two files (the colour-info file and the chart bitmap), loads the stored adjustment
// into the engine model, stores it again on the panes' "Set", and runs the chart print job.
#pragma once

#include "platform/handles.h"

#include "station/maintenance/ProgressDlg.h"
#include "station/maintenance/ZULBaseDlg.h"
#include "station/maintenance/gray/RgbImage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace ZULGray {

class ApplicationFacade;
class CColorAdjust;
class CDllGray;
class CGrayAdjustColorGraph;
class CGrayAdjustColorBalanceDlg;
class CGrayAdjustColorDensityDlg;
class CGrayAdjustColorGradateDlg;

// The record of one chart job that the chart printer reads.
struct GrayChartJobInfo {
    int32_t nPrintMode;
    int32_t nPaperType;
    int32_t nPaperRemaining;
    int32_t nPaperWidth;
    wchar_t wszBitmapPath[512];
    int32_t nImageWidth;
    int32_t nImageHeight;
    wchar_t wszJobName[64];
};

// Print results of a chart job.
enum : int {
    kGrayPrintWaiting = 0,        // handed over, waiting for the print-finished notification
    kGrayPrintNotHanded = -1999,  // not (yet) handed over, or failed
    kGrayPrintFileFailed = -1001, // the bitmap file could not be written
    kGrayPrintTimedOut = -1000,   // no notification within the waiting time
};

class CGrayAdjustBaseDlg : public CZULBaseDlg {
public:
    CGrayAdjustBaseDlg();
    ~CGrayAdjustBaseDlg() override;

    uint32_t m_hPrinter = 0;
    CString m_strQueueName;
    int m_nPaneKind = 0;  // 0 colour balance, 1 density, 2 gradation
    QRMPaperInfo m_paperInfo{};
    QRMPrinterInfo m_printerInfo{};
    int m_nPrintMode = 2;
    UINT m_nCaptionId = 201;
    int m_nMissingFileCount = 0;
    ApplicationFacade* m_pFacade = nullptr;  // the menu's
    CDllGray* m_pDllGray = nullptr;          // the menu's
    std::array<float, 256> m_red{};
    std::array<float, 256> m_green{};
    std::array<float, 256> m_blue{};
    wchar_t m_wszChartBitmapPath[1024] = {};
    std::wstring m_strColorInfoFile;
    int m_nCheckChartWidth = 0;

    // What the panes use of their frame.
    virtual void UpdateColorGraph();
    virtual void GoPrintJob(int printKind, const CRgbImage& image);
    virtual void OnBnClickedCheck();
    virtual bool GetColorBase();
    virtual void ShowWaitCursor(bool on);
    virtual void ShowProgress(bool show, bool checkPattern);
    virtual void RemoveJob();
    virtual void DoApply();

    CColorAdjust* Model() const;
    // The message box of this adjustment (its caption), owned by the frame.
    int Show(UINT textId);
    // The worker's body (the thread's entry hands it the dialog).
    void DoPrintJob();
    static UINT PrintJobThreadProc(LPVOID param);

    // The chart job's state as the three threads see it (dialog, worker, SDK callback).
    int PrintResult() const;
    std::wstring JobName() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedBack();
    void OnBnClickedRCheck();
    void OnBnClickedGCheck();
    void OnBnClickedBCheck();
    void OnBnClickedCheckPrintButton();
    LRESULT OnCallBackEvent(WPARAM kind, LPARAM record);
    DECLARE_MESSAGE_MAP()

public:
    int MakeFileNames();
    int GetColorInfoFile();
    int SetColorInfoFile();

private:
    void InitFailed(int code);
    void ShowMissingFilesMessage();
    int CreateEmptyColorInfoFile(bool& created);
    void DeleteChartBitmap();
    // Takes the outcome of the job once (false when it was taken already) and reports it.
    void Report(int outcome);

    std::unique_ptr<CGrayAdjustColorBalanceDlg> m_pBalanceDlg;
    std::unique_ptr<CGrayAdjustColorDensityDlg> m_pDensityDlg;
    std::unique_ptr<CGrayAdjustColorGradateDlg> m_pGradateDlg;
    std::unique_ptr<CGrayAdjustColorGraph> m_pGraph;
    CProgressDlg m_progress;
    bool m_progressOpen = false;

    // The chart job. The phase, print result, job name and whether the job may have reached the
    // spooler change together under the lock, so that each chart has exactly one outcome.
    enum class JobPhase { Idle, Preparing, Waiting, WorkerEnded };
    mutable std::mutex m_jobLock;
    JobPhase m_jobPhase = JobPhase::Idle;
    int m_nPrintResult = kGrayPrintNotHanded;
    bool m_bJobMayBeSpooled = false;
    int m_nPrintKind = 0;
    CRgbImage m_imageToPrint;
    wchar_t m_wszJobName[64] = {};
    // The worker of the last chart, owned: the dialog never ends while it runs. The stop event
    // ends the worker's wait as soon as a notification has taken the outcome.
    std::unique_ptr<CWinThread> m_pWorker;
    kv::platform::UniqueHandle m_jobStop;
    // Waits until the last chart's worker has ended (after telling it to stop waiting).
    void JoinWorker();

public:
    // For tests and the chart printer's caller: the job name made for the last chart.
    bool JobMayBeSpooled() const;
};

}  // namespace ZULGray
