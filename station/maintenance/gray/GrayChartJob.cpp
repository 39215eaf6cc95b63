// The chart print job of the gray adjustment frame: the checks before a chart, the worker that
// frames, writes and prints it and waits for the print-finished notification, the outcome, and
// the deletion of a job that may have reached the printer.
#include "station/maintenance/gray/GrayAdjustBaseDlg.h"

#include "platform/clock.h"
#include "platform/spooler.h"
#include "common/ZULLog.h"
#include "common/ZULStationUtil.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/maintenance/gray/ColorAdjust.h"
#include "station/maintenance/gray/GrayColorPrint.h"
#include "station/maintenance/gray/GrayDll.h"
#include "station/maintenance/gray/GrayResources.h"
#include "station/sdk/AshgroveApi.h"

#include <rpc.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

namespace ZULGray {

namespace {

constexpr int kStatusError = 2;
constexpr int kStatusOffline = 5;
constexpr int kWaitRounds = 301;
constexpr uint32_t kWaitRoundMs = 1000;
constexpr int kFramePixels = 20;

// A new UUID as 32 hexadecimal digits (its string form without the dashes).
std::wstring NewJobName()
{
    UUID uuid{};
    if (::UuidCreate(&uuid) != RPC_S_OK) return L"";
    RPC_WSTR text = nullptr;
    if (::UuidToStringW(&uuid, &text) != RPC_S_OK || text == nullptr) return L"";
    std::wstring name(reinterpret_cast<wchar_t*>(text));
    ::RpcStringFreeW(&text);
    name.erase(std::remove(name.begin(), name.end(), L'-'), name.end());
    return name;
}

bool IsSpoolerEmpty(const CString& queueName)
{
    // Through the platform's spooler (the emulated platform's job table under test); a queue
    // that cannot be opened counts as not empty.
    kv::platform::Spooler& spooler = kv::platform::CurrentSpooler();
    std::wstring name(static_cast<LPCWSTR>(queueName));
    HANDLE printer = nullptr;
    if (!spooler.OpenPrinter(&name[0], &printer, nullptr) || printer == nullptr) return false;
    const kv::platform::SpoolerPrinter owned(spooler, printer);
    return ZULUtilIsSpoolerQueueEmpty(printer);
}

// The brightness of a gradation point's input level in percent.
int Percent(int level) { return std::clamp(static_cast<int>(static_cast<double>(level) / 255.0 * 100.0 + 0.5), 0, 100); }

int At(const std::vector<int>& values, size_t i) { return i < values.size() ? values[i] : 0; }

}  // namespace

int CGrayAdjustBaseDlg::PrintResult() const
{
    std::lock_guard<std::mutex> lock(m_jobLock);
    return m_nPrintResult;
}

std::wstring CGrayAdjustBaseDlg::JobName() const
{
    std::lock_guard<std::mutex> lock(m_jobLock);
    return m_wszJobName;
}

bool CGrayAdjustBaseDlg::JobMayBeSpooled() const
{
    std::lock_guard<std::mutex> lock(m_jobLock);
    return m_bJobMayBeSpooled;
}

void CGrayAdjustBaseDlg::OnBnClickedCheckPrintButton()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustBaseDlg::OnBnClickedCheckPrintButton");
    ShowProgress(true, true);
    CRgbImage chart;
    LoadResourceImage(chart, GetResDllPath(), GetCheckChartImagePath());
    CColorAdjust* model = Model();
    model->ApplyCorrection(m_pDllGray, chart);
    // The mode's name always in English, whatever the language module.
    const UINT modeString = m_nPrintMode == 2 ? 316 : m_nPrintMode == 3 ? 317 : 315;
    wchar_t modeName[128] = {};
    ::LoadStringW(::GetModuleHandleW(nullptr), modeString, modeName, 127);
    const auto inR = model->GetInputLevelsR();
    const auto outR = model->GetOutputLevelsR();
    const auto outG = model->GetOutputLevelsG();
    const auto outB = model->GetOutputLevelsB();
    wchar_t mode[256];
    std::swprintf(mode, 256, L"<Image Quality Mode = %ls>", modeName);
    wchar_t first[512];
    std::swprintf(first, 512, L"%ls <R=%d,G=%d,B=%d> <D=%d>", mode, model->GetBalanceR(), model->GetBalanceG(),
                  model->GetBalanceB(), model->GetDensity());
    wchar_t second[512];
    std::swprintf(second, 512, L"<P1(L=%d,R=%d,G=%d,B=%d) P2(L=%d,R=%d,G=%d,B=%d) P3(L=%d,R=%d,G=%d,B=%d)>",
                  Percent(At(inR, 0)), At(outR, 0), At(outG, 0), At(outB, 0), Percent(At(inR, 1)), At(outR, 1),
                  At(outG, 1), At(outB, 1), Percent(At(inR, 2)), At(outR, 2), At(outG, 2), At(outB, 2));
    chart.DrawImageText(first, chart.Width() / 3, chart.Height() - 60);
    chart.DrawImageText(second, chart.Width() / 3, chart.Height() - 30);
    GoPrintJob(0, chart);
    Invalidate();
}

void CGrayAdjustBaseDlg::GoPrintJob(int printKind, const CRgbImage& image)
{
    const auto refuse = [this](UINT textId, const char* text) {
        ShowProgress(false, false);
        Show(textId);
        ZUL_LOG(3, "%s", text);
    };
    if (m_hPrinter == 0) return refuse(400, "Mainte CGrayAdjustBaseDlg::GrayChartPrint Error : NoHandle");
    int32_t status = 0;
    if (QRM_GetPrinterStatus(SdkHandle(m_hPrinter), &status) != 0)
        return refuse(519, "Mainte CGrayAdjustBaseDlg::GrayChartPrint Error : Printer Error");
    if (status == kStatusOffline) return refuse(400, "Mainte CGrayAdjustBaseDlg::GrayChartPrint Error : Printer Offline");
    if (status == kStatusError) return refuse(519, "Mainte CGrayAdjustBaseDlg::GrayChartPrint Error : Printer Error");
    if (!IsSpoolerEmpty(m_strQueueName))
        return refuse(519, "Mainte CGrayAdjustBaseDlg::GrayChartPrint Error : Spooler Not Empty");
    QRMPaperInfo paper{};
    if (QRM_GetPrinterInformation(SdkHandle(m_hPrinter), QRM_INFO_ID_PAPER, &paper) != 0)
        return refuse(519, "Mainte CGrayAdjustBaseDlg::GrayChartPrint Error : Get Printer Information Error");
    if (paper.PaperWidth == 0) return refuse(519, "Mainte CGrayAdjustBaseDlg::GrayChartPrint Error : No Papere Error");
    const int32_t storedType = m_paperInfo.PaperType;
    m_paperInfo = paper;
    if (paper.PaperType != storedType) {
        const int code = MakeFileNames();
        if (code != 0) {
            ShowProgress(false, false);
            Show(519);
            ZUL_LOG(3, "Mainte CGrayAdjustBaseDlg::GrayChartPrint Error : Change Paper type Make FileName Error : %d", code);
            return;
        }
    }
    // The last chart's worker has ended or ends at once (its outcome was taken and it was told).
    JoinWorker();
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        m_imageToPrint = image;
        m_nPrintResult = kGrayPrintNotHanded;
        m_nPrintKind = printKind;
        m_bJobMayBeSpooled = false;
        m_wszJobName[0] = L'\0';
        m_jobPhase = JobPhase::Preparing;
    }
    CWinThread* worker = nullptr;
    if (m_jobStop && ::ResetEvent(m_jobStop.get()))
        worker = AfxBeginThread(&CGrayAdjustBaseDlg::PrintJobThreadProc, this, THREAD_PRIORITY_NORMAL, 0,
                                CREATE_SUSPENDED);
    if (worker == nullptr) {
        {
            std::lock_guard<std::mutex> lock(m_jobLock);
            m_jobPhase = JobPhase::Idle;
        }
        refuse(519, "Mainte CGrayAdjustBaseDlg::GrayChartPrint Error : Thread");
        return;
    }
    worker->m_bAutoDelete = FALSE;
    m_pWorker.reset(worker);
    worker->ResumeThread();
}

void CGrayAdjustBaseDlg::JoinWorker()
{
    if (!m_pWorker) return;
    if (m_jobStop) ::SetEvent(m_jobStop.get());
    // The worker touches the dialog only while its job is being prepared or waited for; once the
    // phase is no longer its own it returns at its next look, which the stop event brings at once.
    // A worker still inside the chart printer's calls (the outcome came from the printer first)
    // ends them before. Meanwhile this thread answers what other threads send it (the SDK's
    // notifications, a look at a window's text), which may be what the worker's calls wait for;
    // posted messages wait until the worker has gone, so that no click runs while the dialog hands
    // over its job or ends.
    const HANDLE worker = m_pWorker->m_hThread;
    while (kv::platform::WaitForMessages(1, &worker, INFINITE, QS_SENDMESSAGE, 0) == WAIT_OBJECT_0 + 1) {
        MSG sent;
        ::PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    m_pWorker.reset();
}

UINT CGrayAdjustBaseDlg::PrintJobThreadProc(LPVOID param)
{
    auto* dlg = static_cast<CGrayAdjustBaseDlg*>(param);
    if (dlg == nullptr) return 1;
    dlg->DoPrintJob();
    return 0;
}

void CGrayAdjustBaseDlg::DoPrintJob()
{
    const HWND dialog = m_hWnd;
    // Ends the job on the worker's side: the outcome is the worker's only while no notification
    // has taken it; then the dialog hears of it by the post.
    const auto endJob = [&](int result, bool mayBeSpooled, const char* text, int code) {
        {
            std::lock_guard<std::mutex> lock(m_jobLock);
            if (m_jobPhase != JobPhase::Preparing && m_jobPhase != JobPhase::Waiting) return;
            m_nPrintResult = result;
            m_bJobMayBeSpooled = mayBeSpooled;
            if (m_jobPhase == JobPhase::Waiting) g_hCurrentScreenWnd.store(nullptr);
            m_jobPhase = JobPhase::WorkerEnded;
        }
        if (text != nullptr) ZUL_LOG(3, text, code);
        ::PostMessageW(dialog, WM_SDK_CALLBACK, 0, 0);
    };

    CRgbImage framed;
    GrayChartJobInfo info{};
    int printKind = 0;
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        printKind = m_nPrintKind;
        const int width = std::max(m_nCheckChartWidth, m_imageToPrint.Width()) + 2 * kFramePixels;
        const int height = m_imageToPrint.Height() + 2 * kFramePixels;
        framed.whiteBoad(width, height);
        for (int y = 0; y < m_imageToPrint.Height(); ++y)
            for (int x = 0; x < m_imageToPrint.Width(); ++x)
                framed.SetData(x + kFramePixels, y + kFramePixels, m_imageToPrint.GetData(x, y));
        m_imageToPrint = framed;
    }
    if (!framed.writeBMP(m_wszChartBitmapPath)) {
        {
            std::lock_guard<std::mutex> lock(m_jobLock);
            m_nPrintResult = kGrayPrintFileFailed;
            m_jobPhase = JobPhase::WorkerEnded;
        }
        ZUL_LOG_W(3, L"file save error : path = %ls", m_wszChartBitmapPath);
        ::PostMessageW(dialog, WM_SDK_CALLBACK, 0, 0);
        return;
    }
    info.nPrintMode = m_nPrintMode;
    info.nPaperType = m_paperInfo.PaperType;
    info.nPaperRemaining = static_cast<int32_t>(m_paperInfo.PaperRemaining);
    info.nPaperWidth = m_paperInfo.PaperWidth;
    wcsncpy(info.wszBitmapPath, m_wszChartBitmapPath, 511);
    info.nImageWidth = framed.Width();
    info.nImageHeight = framed.Height();
    const std::wstring jobName = NewJobName();
    wcsncpy(info.wszJobName, jobName.c_str(), 63);
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        wcsncpy(m_wszJobName, info.wszJobName, 63);
    }
    if (!IsSpoolerEmpty(m_strQueueName)) {
        // Nothing of this chart reached the spooler: the job there is someone else's.
        endJob(kGrayPrintNotHanded, false, "Mainte CGrayAdjustBaseDlg::GrayChartPrint Error : Spooler Not Empty", 0);
        return;
    }
    // The notifications reach the dialog from before the hand-over on, so that an early
    // print-finished is not lost.
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        if (m_jobPhase != JobPhase::Preparing) return;
        m_nPrintResult = kGrayPrintWaiting;
        m_jobPhase = JobPhase::Waiting;
        g_hCurrentScreenWnd.store(dialog);
    }
    CGrayAdjustColorPrint printer;
    const int printed = printer.Print(m_strQueueName, info, printKind);
    if (printed != 0) {
        endJob(kGrayPrintNotHanded, printer.DocumentStarted(), "GrayChartPrint error : code = %d", printed);
        return;
    }
    int32_t status = 0;
    if (QRM_GetPrinterStatus(SdkHandle(m_hPrinter), &status) != 0 || status == kStatusOffline || status == kStatusError) {
        endJob(kGrayPrintNotHanded, true, "Mainte CGrayAdjustBaseDlg::GrayChartPrint Error : Printer Error", 0);
        return;
    }
    for (int i = 0; i < kWaitRounds; ++i) {
        // A round of the wait; the handler that takes the outcome ends it at once.
        kv::platform::WaitForObject(m_jobStop.get(), kWaitRoundMs);
        std::lock_guard<std::mutex> lock(m_jobLock);
        if (m_jobPhase != JobPhase::Waiting) return;
    }
    endJob(kGrayPrintTimedOut, true, "Mainte CGrayAdjustBaseDlg::GrayChartPrint Error : Job Cancel by User", 0);
}

LRESULT CGrayAdjustBaseDlg::OnCallBackEvent(WPARAM kind, LPARAM record)
{
    const bool sdkRecord = IsSdkCallbackRecord(record);
    int outcome = 0;
    bool remove = false;
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        if (m_jobPhase == JobPhase::WorkerEnded && kind == SDK_CALLBACK_EVENT && record == 0) {
            // The worker's own post: it ended the job.
            outcome = m_nPrintResult;
            remove = outcome != kGrayPrintFileFailed && m_bJobMayBeSpooled;
        } else if (m_jobPhase == JobPhase::Waiting && sdkRecord && kind == SDK_CALLBACK_PRINT) {
            const auto* done = reinterpret_cast<const QRMFinishPrintCallbackData*>(record);
            if (std::wcsncmp(done->DocumentName, m_wszJobName, 64) == 0) {
                outcome = 0;
            } else {
                ZUL_LOG(3, "GrayChartPrint error : Printer Error Event Occurred");
                outcome = kGrayPrintNotHanded;
                remove = true;
            }
        } else if (m_jobPhase == JobPhase::Waiting && sdkRecord && kind == SDK_CALLBACK_EVENT) {
            const auto* event = reinterpret_cast<const QRMEventCallbackData*>(record);
            const uint32_t code = event->EventCode;
            if (event->IsEventOccurred != 1 || code < 20000 || code > 39999) return 0;
            ZUL_LOG(3, "GrayChartPrint error : Printer Error Event Occurred");
            outcome = kGrayPrintNotHanded;
            remove = true;
        } else {
            return 0;
        }
        m_jobPhase = JobPhase::Idle;
        g_hCurrentScreenWnd.store(nullptr);
    }
    // A worker still waiting stops now.
    if (m_jobStop) ::SetEvent(m_jobStop.get());
    if (remove) RemoveJob();
    ShowProgress(false, false);
    DeleteChartBitmap();
    Show(outcome != 0 ? 519 : m_nPrintKind == 0 ? 535 : 534);
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        m_imageToPrint.ReleaseAll();
    }
    Invalidate();
    return 0;
}

void CGrayAdjustBaseDlg::RemoveJob()
{
    IMachineCtrlIF* mc = nullptr;
    const int created = MC_CreateInstance(static_cast<LPCWSTR>(m_strQueueName), &mc);
    if (created != 0 || mc == nullptr) {
        ZUL_LOG(3, "GrayChartPrint : MC_CreateInstance Error : %d", created);
        return;
    }
    const std::wstring name = JobName();
    MC_JobDeleteInfo request{};
    request.nDeleteType = MCJobDelete_ByName;
    request.dwJobId = 0;
    for (size_t i = 0; i < name.size() && i < 511; ++i) request.wstrJobName[i] = static_cast<char16_t>(name[i]);
    CMCVariant in;
    CMCVariant out;
    in.SetData(MCTag_MC_JobDeleteInfo, 1, static_cast<int>(sizeof(request)), &request);
    ZUL_LOG_W(3, L"GrayChartPrint : MC_REQ_JB_DELETE Name=%ls", name.c_str());
    const int result = mc->Request(MC_REQ_JB_DELETE, in, out, true);
    if (result != 0) ZUL_LOG_W(3, L"GrayChartPrint : MC_REQ_JB_DELETE Error : %d : %ls", result, name.c_str());
    in.Delete();
    out.Delete();
    MC_DeleteInstance(mc);
}

}  // namespace ZULGray
