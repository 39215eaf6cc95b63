#include "station/helpers/ibbotson/IbbotsonApp.h"

#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <commctrl.h>
#include <objbase.h>

#include <cwchar>

namespace {
struct LanguageTexts {
    WORD language;
    IbbotsonTexts texts;
};
// Any language id not listed uses the last row.
const LanguageTexts kTexts[] = {
    {1041, {131, 133, 135}}, {1043, {136, 137, 138}}, {1036, {139, 140, 141}}, {1040, {142, 143, 144}},
    {1031, {145, 146, 147}}, {1034, {148, 149, 150}}, {2070, {151, 152, 153}}, {1049, {154, 155, 156}},
    {1055, {157, 158, 159}}, {1042, {160, 161, 162}}, {1028, {163, 164, 165}}, {2052, {166, 167, 168}},
    {0, {IDS_IBBOTSON_TITLE, IDS_IBBOTSON_TEXT, IDS_IBBOTSON_FAILED}},
};

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}
}  // namespace

IbbotsonTexts IbbotsonTextsFor(WORD languageId)
{
    for (const LanguageTexts& row : kTexts) {
        if (row.language == languageId) return row.texts;
    }
    return kTexts[sizeof(kTexts) / sizeof(kTexts[0]) - 1].texts;
}

void IbbotsonParseCommandLine(const wchar_t* commandLine, WORD& languageId, bool& silent)
{
    silent = false;
    const std::wstring line = commandLine ? commandLine : L"";
    if (line.empty()) {
        languageId = 1033;
        return;
    }
    if (line == L"/SILENT") {
        languageId = 1033;
        silent = true;
        return;
    }
    // Leading decimal digits, as a conversion of the text to an integer reads them.
    unsigned long value = 0;
    for (wchar_t c : line) {
        if (c < L'0' || c > L'9') break;
        value = value * 10 + static_cast<unsigned long>(c - L'0');
        if (value > 0xFFFF) break;
    }
    languageId = static_cast<WORD>(value);
}

std::wstring IbbotsonMutexName()
{
    wchar_t driver[kZULDefinitionBufferSize] = {};
    ZULUtilGetDefinitionValue(ZULDefinition_DriverName, driver);
    return std::wstring(L"Local\\ZULFIRMUPDATER_") + driver;
}

IMPLEMENT_DYNAMIC(CIbbotsonDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CIbbotsonDlg, CDialogEx)
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_WM_DESTROY()
    ON_MESSAGE(kZULFirmUpdateDoneMessage, &CIbbotsonDlg::OnZULFinishFirmupdate)
END_MESSAGE_MAP()

CIbbotsonDlg::CIbbotsonDlg(WORD languageId, bool silent, CZULFirmUpdate* unit, CWnd* parent)
    : CDialogEx(IDD_IBBOTSON_DIALOG, parent), m_wLanguage(languageId), m_bSilent(silent), m_pUnit(unit)
{
}

BOOL CIbbotsonDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetIcon(AfxGetApp()->LoadStandardIcon(IDI_APPLICATION), TRUE);
    SetIcon(AfxGetApp()->LoadStandardIcon(IDI_APPLICATION), FALSE);
    const IbbotsonTexts texts = IbbotsonTextsFor(m_wLanguage);
    if (CWnd* progress = GetDlgItem(IDC_IBBOTSON_PROGRESS)) progress->ShowWindow(SW_HIDE);
    SetDlgItemText(IDC_IBBOTSON_TITLE, Text(texts.title));

    CZULFirmUpdate* unit = m_pUnit ? m_pUnit : &CZULFirmUpdate::GetInstance();
    m_pUnit = unit;
    unit->SetMaintenanceId(kZULMaintenanceFirmwareUpdater);
    unit->SetWindow(GetSafeHwnd());
    m_nStarted = unit->UpdateFirmware(false);
    if (m_nStarted > 0) {
        if (!m_bSilent) SetDlgItemText(IDC_IBBOTSON_TEXT, Text(texts.explanation));
        m_nTimer = SetTimer(kIbbotsonTopMostTimer, 5000);
    } else {
        PostMessage(kZULFirmUpdateDoneMessage);
    }
    return TRUE;
}

void CIbbotsonDlg::OnWindowPosChanging(WINDOWPOS* position)
{
    // Kept hidden while silent, or while no update runs.
    if (m_bSilent || m_nStarted == 0) position->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
    Default();
}

void CIbbotsonDlg::OnTimer(UINT_PTR id)
{
    if (id == kIbbotsonTopMostTimer) {
        ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::SetForegroundWindow(GetSafeHwnd());
        return;
    }
    CDialogEx::OnTimer(id);
}

BOOL CIbbotsonDlg::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    return TRUE;
}

void CIbbotsonDlg::OnDestroy()
{
    if (m_nTimer != 0) KillTimer(m_nTimer);
    m_nTimer = 0;
    CDialogEx::OnDestroy();
}

LRESULT CIbbotsonDlg::OnZULFinishFirmupdate(WPARAM, LPARAM)
{
    if (!::IsWindow(GetSafeHwnd())) return 0;
    const std::vector<std::wstring> failed = m_pUnit ? m_pUnit->FailedPrinters() : std::vector<std::wstring>();
    if (!failed.empty()) {
        if (!m_bSilent) {
            CString text = Text(IbbotsonTextsFor(m_wLanguage).failure);
            text += L"\n";
            for (size_t i = 0; i < failed.size(); ++i) {
                if (i > 0) text += L"\n";
                text += failed[i].c_str();
            }
            ::MessageBoxW(GetSafeHwnd(), text, L"Firm Updater", MB_OK);
        }
        std::wstring names;
        for (const std::wstring& name : failed) names += L"[" + name + L"]";
        ZUL_LOG_W(3, L"Error Printer %ls", names.c_str());
    }
    EndDialog(0);
    return 0;
}

bool CIbbotsonApp::IsAlreadyStarted(const std::wstring& mutexName)
{
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutexName.c_str());
    const DWORD error = ::GetLastError();
    m_hMutex.reset(mutex);
    return mutex == nullptr || error == ERROR_ALREADY_EXISTS;
}

BOOL CIbbotsonApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    ZUL_LOG(3, "Entering F/W Updater.");
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CWinApp::InitInstance();
    const std::wstring mutexName = IbbotsonMutexName();
    if (IsAlreadyStarted(mutexName)) {
        ZUL_LOG(1, "IsAlreadyStarted(strMutexName) == FALSE %d", kIbbotsonAlreadyStarted);
        m_nExitCode = kIbbotsonAlreadyStarted;
        if (SUCCEEDED(com)) ::CoUninitialize();
        return FALSE;
    }
    WORD language = 1033;
    bool silent = false;
    IbbotsonParseCommandLine(m_lpCmdLine, language, silent);
    if (silent) ZUL_LOG(3, "In Silent Mode");
    {
        CIbbotsonDlg dialog(language, silent, m_pFirmUpdate);
        m_nExitCode = static_cast<int>(dialog.DoModal());
    }
    ZUL_LOG(3, "Exiting from F/W Updater.");
    if (SUCCEEDED(com)) ::CoUninitialize();
    return FALSE;
}

int CIbbotsonApp::ExitInstance()
{
    ZUL_LOG(3, "Exit from F/W UPdateer.");
    m_hMutex.reset();
    CWinApp::ExitInstance();
    return m_nExitCode;
}
