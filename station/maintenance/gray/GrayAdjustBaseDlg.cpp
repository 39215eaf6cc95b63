/*
 * Runs the frame dialog around one of three adjustment panes: balance, density or gradation.
 * Opening it reads paper and printer data, hooks up the graph, creates the chosen pane, builds the
 * file names from that data, tries out the needed files and loads the stored values into the
 * model. The panes and the graph work on that one shared model; UpdateColorGraph turns it into
 * curves and SetColorInfoFile writes it back. A failure on opening posts the command of the Back
 * button, so each way out through it also removes the chart bitmap.
 */
#include "station/maintenance/gray/GrayAdjustBaseDlg.h"

#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULPrintMode.h"
#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/WrenmoorApp.h"
#include "station/maintenance/gray/ColorAdjust.h"
#include "station/maintenance/gray/ColorGraph.h"
#include "station/maintenance/gray/GrayBalanceDlg.h"
#include "station/maintenance/gray/GrayDensityDlg.h"
#include "station/maintenance/gray/GrayDll.h"
#include "station/maintenance/gray/GrayGradateDlg.h"
#include "station/maintenance/gray/GrayResources.h"
#include "station/maintenance/gray/GraySerializer.h"
#include "station/sdk/AshgroveApi.h"
#include "station/stationutil/ZULFileNameUtil.h"

#include <cstdio>
#include <cwchar>
#include <vector>

namespace ZULGray {

namespace {

// These three paper values replace the printer's answer when the paper query fails while the
// localizecheck flag is set.
constexpr int32_t kLocalizeCheckPaperType = 700;
constexpr uint32_t kLocalizeCheckPaperRemaining = 65;
constexpr int32_t kLocalizeCheckPaperWidth = 152;
// Number of zero bytes that CreateEmptyColorInfoFile writes into a new file.
constexpr int kGrayRecordSize = 26;

// The model every dialog uses when the engine facade could not be made.
CColorAdjust& FallbackModel()
{
    // Built on first use and kept until the process ends, so values edited in one dialog are still
    // there for the next one that falls back to it.
    static CColorAdjust model;
    return model;
}

// A serial number that may become part of a file name: not empty, no path characters, no "..".
bool IsUsableSerial(const wchar_t* serial)
{
    if (serial == nullptr || serial[0] == L'\0') return false;
    if (std::wcsstr(serial, L"..") != nullptr) return false;
    return std::wcspbrk(serial, L"\\/:*?\"<>|") == nullptr;
}

bool FileExists(const std::wstring& path)
{
    // A folder with this name does not count, and neither does a path whose attributes cannot be
    // read for whatever reason.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

BEGIN_MESSAGE_MAP(CGrayAdjustBaseDlg, CZULBaseDlg)
    ON_BN_CLICKED(1198, &CGrayAdjustBaseDlg::OnBnClickedBack)
    ON_BN_CLICKED(1111, &CGrayAdjustBaseDlg::OnBnClickedCheckPrintButton)
    ON_BN_CLICKED(1127, &CGrayAdjustBaseDlg::OnBnClickedRCheck)
    ON_BN_CLICKED(1128, &CGrayAdjustBaseDlg::OnBnClickedGCheck)
    ON_BN_CLICKED(1129, &CGrayAdjustBaseDlg::OnBnClickedBCheck)
    ON_MESSAGE(WM_SDK_CALLBACK, &CGrayAdjustBaseDlg::OnCallBackEvent)
END_MESSAGE_MAP()

CGrayAdjustBaseDlg::CGrayAdjustBaseDlg()
    : CZULBaseDlg(166),
      m_pBalanceDlg(std::make_unique<CGrayAdjustColorBalanceDlg>(this)),
      m_pDensityDlg(std::make_unique<CGrayAdjustColorDensityDlg>(this)),
      m_pGradateDlg(std::make_unique<CGrayAdjustColorGradateDlg>(this)),
      m_pGraph(std::make_unique<CGrayAdjustColorGraph>()),
      m_jobStop(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CGrayAdjustBaseDlg::~CGrayAdjustBaseDlg()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustBaseDlg::~CGrayAdjustBaseDlg");
    {
        // A worker still waiting has no dialog to report to any more.
        std::lock_guard<std::mutex> lock(m_jobLock);
        // The global window handle is cleared only while a job is waiting; in other phases it is
        // left as it is.
        if (m_jobPhase == JobPhase::Waiting) g_hCurrentScreenWnd.store(nullptr);
        m_jobPhase = JobPhase::Idle;
    }
    // Called after the lock is released: joining while holding it could deadlock with a worker
    // that wants the same lock.
    JoinWorker();
}

// Never returns null, so callers use the result without a check.
CColorAdjust* CGrayAdjustBaseDlg::Model() const
{
    if (m_pFacade != nullptr && m_pFacade->ColorAdjust() != nullptr) return m_pFacade->ColorAdjust();
    return &FallbackModel();
}

int CGrayAdjustBaseDlg::Show(UINT textId) { return ShowMessageBox(this, textId, m_nCaptionId, MB_OK); }

void CGrayAdjustBaseDlg::DoDataExchange(CDataExchange* dx) { CZULBaseDlg::DoDataExchange(dx); }

// Ends the wait cursor before the message box so the operator sees a normal pointer. The close is
// posted, not sent, so OnBnClickedBack runs only after OnInitDialog has returned.
void CGrayAdjustBaseDlg::InitFailed(int code)
{
    ShowWaitCursor(false);
    Show(400);
    ZUL_LOG(3, "Mainte CGrayAdjustBaseDlg::OnInitDialog Error : %d", code);
    PostMessage(WM_COMMAND, 1198, 0);
}

BOOL CGrayAdjustBaseDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    m_nCaptionId = m_nPaneKind == 1 ? 202 : m_nPaneKind == 2 ? 203 : 201;
    // A nonzero flag lets the dialog open without a printer: failed queries below are then filled
    // with fixed values instead of closing it.
    const int localizeCheck = GetIniFlag(L"localizecheck", 0);
    if (m_hPrinter == 0 && localizeCheck == 0) {
        Show(400);
        ZUL_LOG(3, "Mainte CGrayAdjustBaseDlg::OnInitDialog Error : NoHandle");
        PostMessage(WM_COMMAND, 1198, 0);
        return TRUE;
    }
    ShowWaitCursor(true);
    int code = QRM_GetPrinterInformation(SdkHandle(m_hPrinter), QRM_INFO_ID_PAPER, &m_paperInfo);
    if (code != 0) {
        if (localizeCheck == 0) {
            InitFailed(code);
            return TRUE;
        }
        m_paperInfo = {kLocalizeCheckPaperType, kLocalizeCheckPaperRemaining, kLocalizeCheckPaperWidth};
    }
    QRMPrinterInfo printer{};
    code = QRM_GetPrinterInformation(SdkHandle(m_hPrinter), QRM_INFO_ID_PRINTERINFO, &printer);
    if (code != 0) {
        if (localizeCheck == 0) {
            InitFailed(code);
            return TRUE;
        }
        // Even here a serial number is needed, because MakeFileNames refuses an empty one.
        wcsncpy(printer.SerialNumber, L"0123456789", 31);
    }
    m_printerInfo = printer;

    static constexpr UINT kPaneTemplates[3] = {147, 148, 149};
    static constexpr UINT kTitles[3] = {185, 186, 187};
    // A kind outside 0 to 2 selects pane 0, which keeps the index into both tables in range.
    const int pane = (m_nPaneKind >= 0 && m_nPaneKind <= 2) ? m_nPaneKind : 0;
    CDialog* shown = pane == 0 ? static_cast<CDialog*>(m_pBalanceDlg.get())
                   : pane == 1 ? static_cast<CDialog*>(m_pDensityDlg.get())
                               : static_cast<CDialog*>(m_pGradateDlg.get());
    // The graph is in place before the pane asks for its first curves.
    m_pGraph->SubclassDlgItem(m_hWnd, 1130);
    shown->Create(kPaneTemplates[pane], this);
    ::SetWindowPos(shown->GetSafeHwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    shown->ShowWindow(SW_SHOW);
    CString title;
    title.LoadString(kTitles[pane]);
    SetWindowText(title);

    // Needs the paper type and serial number read above, and must come before GetColorBase, which
    // opens the file named here.
    code = MakeFileNames();
    if (code != 0) {
        InitFailed(code);
        return TRUE;
    }
    // GetColorBase has already ended the wait cursor and dealt with the message, so InitFailed is
    // not used and only the close is posted.
    if (!GetColorBase()) {
        PostMessage(WM_COMMAND, 1198, 0);
        return TRUE;
    }
    // CheckDlgButton sends no click notification, so the graph's flags are set by hand below to
    // agree with the boxes.
    CheckDlgButton(1127, BST_CHECKED);
    CheckDlgButton(1128, BST_CHECKED);
    CheckDlgButton(1129, BST_CHECKED);
    m_pGraph->m_curveShown = {1, 1, 1};
    GetDlgItem(1111)->EnableWindow(TRUE);
    ShowWaitCursor(false);
    return FALSE;
}

// Builds the path of the settings file and that of the chart bitmap, returning 0 or an error code.
// Both members are assigned only at the end, so a failure leaves the earlier names untouched.
int CGrayAdjustBaseDlg::MakeFileNames()
{
    int systemMedia = -1;
    int code = ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitPrinterDriver, m_paperInfo.PaperType, ZULIdUnitSystem,
                                &systemMedia);
    if (code != 0) return code;
    // The serial number becomes part of both file names (as the database refuses it, so do we).
    if (!IsUsableSerial(m_printerInfo.SerialNumber)) {
        ZUL_LOG(3, "MakeFileNames : unusable serial number");
        return -1004;
    }
    wchar_t path[kZULPathBufferSize] = {};
    code = ZULUtilGetModulePath(ZULDataID_GrayAdjustFile, ZULArch_x86, ZULModuleKind_Data, ZULPath_Full, path);
    if (code != 0) return code;
    code = ZULUtilMakeFileNameWithIDs(systemMedia, m_nPrintMode, m_printerInfo.SerialNumber, path);
    if (code != 0) return code;
    wchar_t temp[kZULPathBufferSize] = {};
    code = ZULUtilGetModulePath(ZULDataID_SystemTempDir, ZULArch_x86, ZULModuleKind_Data, ZULPath_Full, temp);
    if (code != 0) return code;
    std::wstring folder = temp;
    // Adds the separator only where it is lacking. A folder T:\Tmp and serial 0123456789 give
    // T:\Tmp\GrayChartPrint_0123456789.bin.
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    const std::wstring bitmap = folder + L"GrayChartPrint_" + m_printerInfo.SerialNumber + L".bin";
    // Longer paths are refused because the copy below takes at most 1023 characters; a cut path
    // could make DeleteChartBitmap remove a different file.
    if (bitmap.size() >= 1024) return -1004;
    m_strColorInfoFile = path;
    wcsncpy(m_wszChartBitmapPath, bitmap.c_str(), 1023);
    return 0;
}

// The counter lets the message appear once per dialog object; later failures only end the wait
// cursor and leave their line in the log.
void CGrayAdjustBaseDlg::ShowMissingFilesMessage()
{
    ShowWaitCursor(false);
    if (++m_nMissingFileCount == 1) Show(533);
}

// Loads the library, the resources and both images once as a trial, so that a missing file shows
// up on opening and not halfway through a job. The loaded objects are locals and are dropped
// again; what stays is the chart's width and, from the last step, the model's stored values.
bool CGrayAdjustBaseDlg::GetColorBase()
{
    // Returns false so that each check can log, inform the operator and leave in one statement.
    const auto fail = [this](const char* text) {
        ZUL_LOG(3, "%s", text);
        ShowMissingFilesMessage();
        return false;
    };
    const std::wstring library = GetGrayDllPath();
    if (library.empty()) return fail("GetGrayDllPath Fail");
    {
        CDllGray probe(library);
        if (!probe.LoadEntryPoints()) return fail("GrayDll load Fail");
    }
    const std::wstring resources = GetResDllPath();
    if (resources.empty()) return fail("GetResDllPath Fail");
    const std::wstring checkChart = GetCheckChartImagePath();
    if (checkChart.empty()) return fail("GetCheckChartImagePath Fail");
    const std::wstring sampleBase = GetSampleBaseImagePath();
    if (sampleBase.empty()) return fail("GetSampleBaseImagePath Fail");
    {
        CGrayResourceLoader loader;
        if (loader.LoadModules(resources) == 0) return fail("ResDll load Fail");
    }
    CRgbImage chart;
    if (!LoadResourceImage(chart, resources, checkChart)) return fail("CheckChartImage load Fail");
    CRgbImage sample;
    if (!LoadResourceImage(sample, resources, sampleBase)) return fail("SampleBaseImage load Fail");
    m_nCheckChartWidth = chart.Width();
    const int code = GetColorInfoFile();
    if (code != 0) {
        ZUL_LOG(3, "GetColorInfoFile error : code = %d", code);
        ShowMissingFilesMessage();
        return false;
    }
    return true;
}

// Leaves an existing file untouched and reports created as false. It becomes true only after a
// complete new record has been written and closed, which tells GetColorInfoFile to save real
// content over the zeros.
int CGrayAdjustBaseDlg::CreateEmptyColorInfoFile(bool& created)
{
    created = false;
    if (FileExists(m_strColorInfoFile)) return 0;
    ZUL_LOG(3, "ColorInfoFile Not Found");
    FILE* file = _wfopen(m_strColorInfoFile.c_str(), L"wb");
    if (file == nullptr) return kGrayPrintNotHanded;
    const char zeros[kGrayRecordSize] = {};
    const size_t written = std::fwrite(zeros, 1, sizeof(zeros), file);
    // The result of fclose matters because buffered bytes may reach the disk only then, so a full
    // disk can show up here after fwrite has reported success.
    const bool closed = std::fclose(file) == 0;
    if (written != sizeof(zeros) || !closed) return kGrayPrintNotHanded;
    created = true;
    return 0;
}

// Makes sure the file exists, loads it into the model and then refreshes the pane on show. Only
// that pane is called, as it is the only one whose window was created.
int CGrayAdjustBaseDlg::GetColorInfoFile()
{
    bool created = false;
    int code = CreateEmptyColorInfoFile(created);
    if (code != 0) return code;
    CSerializer serializer(m_pDllGray, m_strColorInfoFile);
    Model()->Load(serializer);
    if (m_nPaneKind == 0) {
        m_pBalanceDlg->GetAdjustValue();
        m_pBalanceDlg->UpdateAdjustValue();
    } else if (m_nPaneKind == 1) {
        m_pDensityDlg->GetAdjustValue();
        m_pDensityDlg->UpdateAdjustValue();
    } else {
        m_pGradateDlg->GetAdjustValue();
        if (m_pGradateDlg->m_nReady) UpdateColorGraph();
    }
    // A new file holds only zeros, so the model is saved over it at once. A failure here is logged
    // but not returned, since the dialog can work on with the values in memory.
    if (created) {
        code = SetColorInfoFile();
        if (code != 0) ZUL_LOG(3, "SetColorInfoFile error : code = %d", code);
    }
    return 0;
}

// Writes the model to the settings file, creating the file first if it has disappeared since
// opening. A file that cannot be created and a save that fails give different codes.
int CGrayAdjustBaseDlg::SetColorInfoFile()
{
    bool created = false;
    const int code = CreateEmptyColorInfoFile(created);
    if (code != 0) return code;
    // Maps paper type 700 to 0 and 701 to 1; other types are passed on as -1.
    const int paperKind = m_paperInfo.PaperType == 700 ? 0 : m_paperInfo.PaperType == 701 ? 1 : -1;
    CSerializer serializer(m_pDllGray, m_strColorInfoFile);
    if (!Model()->Save(serializer, &paperKind)) return kGrayPrintFileFailed;
    return 0;
}

void CGrayAdjustBaseDlg::DoApply()
{
    // Saving from here needs a printer handle although only a file is written, so a dialog opened
    // without a printer through localizecheck stops at this point.
    if (m_hPrinter == 0) {
        Show(400);
        ZUL_LOG(3, "Mainte CGrayAdjustBaseDlg::GrayChartSettingApply Error : NoHandle");
        return;
    }
    const int code = SetColorInfoFile();
    if (code == 0) {
        Show(513);
    } else {
        ZUL_LOG(3, "SetColorInfoFile error : code = %d", code);
        Show(514);
    }
}

// Samples the model by correcting a ramp of the 256 gray levels and reading each channel back, so
// the curves show what the correction does to an image. A corrected red of 192 is plotted as 192 /
// 256 = 0.75. If the ramp cannot be made, the previous curves stay.
void CGrayAdjustBaseDlg::UpdateColorGraph()
{
    CRgbImage ramp;
    if (!ramp.blackBoad()) return;
    for (int i = 0; i < 256; ++i) ramp.SetData(i, 0, static_cast<std::uint32_t>(i | (i << 8) | (i << 16)));
    Model()->ApplyCorrection(m_pDllGray, ramp);
    for (int i = 0; i < 256; ++i) {
        m_red[static_cast<size_t>(i)] = static_cast<float>(ramp.GetDataR(i)) / 256.0f;
        m_green[static_cast<size_t>(i)] = static_cast<float>(ramp.GetDataG(i)) / 256.0f;
        m_blue[static_cast<size_t>(i)] = static_cast<float>(ramp.GetDataB(i)) / 256.0f;
    }
    m_pGraph->SetCurve(0, std::vector<float>(m_red.begin(), m_red.end()));
    m_pGraph->SetCurve(1, std::vector<float>(m_green.begin(), m_green.end()));
    m_pGraph->SetCurve(2, std::vector<float>(m_blue.begin(), m_blue.end()));
    // Paint draws no more points than this and hides the marker while it is 0, so the count has to
    // be set along with the curves.
    m_pGraph->m_pointCount = 256;
    if (m_pGraph->Window()) ::InvalidateRect(m_pGraph->Window(), nullptr, TRUE);
}

// Reads the three boxes afresh whichever one was clicked, so the graph's flags cannot drift away
// from what the boxes show. The redraw is immediate and does not wait for the next WM_PAINT in the
// queue.
void CGrayAdjustBaseDlg::OnBnClickedCheck()
{
    m_pGraph->m_curveShown = {IsDlgButtonChecked(1127) == BST_CHECKED ? 1 : 0,
                              IsDlgButtonChecked(1128) == BST_CHECKED ? 1 : 0,
                              IsDlgButtonChecked(1129) == BST_CHECKED ? 1 : 0};
    if (m_pGraph->Window()) ::RedrawWindow(m_pGraph->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CGrayAdjustBaseDlg::OnBnClickedRCheck()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustBaseDlg::OnBnClickedRCheck");
    OnBnClickedCheck();
}

void CGrayAdjustBaseDlg::OnBnClickedGCheck()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustBaseDlg::OnBnClickedGCheck");
    OnBnClickedCheck();
}

void CGrayAdjustBaseDlg::OnBnClickedBCheck()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustBaseDlg::OnBnClickedBCheck");
    OnBnClickedCheck();
}

// MFC counts these calls, so each true should be matched by one false; otherwise the hourglass
// stays on.
void CGrayAdjustBaseDlg::ShowWaitCursor(bool on)
{
    if (on)
        BeginWaitCursor();
    else
        EndWaitCursor();
}

void CGrayAdjustBaseDlg::ShowProgress(bool show, bool checkPattern)
{
    SetForegroundWindow();
    if (show) {
        CString message;
        message.LoadString(checkPattern ? 208 : 207);
        m_progress.SetMessage(message);
        // Remembers whether the window really opened, so that a later hide closes it only then,
        // and a hide without a show does nothing.
        m_progressOpen = m_progress.Open(this) != FALSE;
    } else if (m_progressOpen) {
        m_progress.Close();
        m_progressOpen = false;
    }
}

// Does nothing while no path has been set or no chart was written, which lets the Back command
// call it after a failed start as well.
void CGrayAdjustBaseDlg::DeleteChartBitmap()
{
    if (m_wszChartBitmapPath[0] != L'\0' && FileExists(m_wszChartBitmapPath)) ::DeleteFileW(m_wszChartBitmapPath);
}

void CGrayAdjustBaseDlg::OnBnClickedBack()
{
    // The bitmap goes first, while the dialog and its path member still exist.
    DeleteChartBitmap();
    EndDialog(IDCANCEL);
}

}  // namespace ZULGray
