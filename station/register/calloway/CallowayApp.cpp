#include "station/register/calloway/CallowayApp.h"

#include "common/ZULFolders.h"
#include "common/ZULLog.h"
#include "platform/emulated_forms.h"
#include "station/register/calloway/AutoReplace.h"
#include "station/register/calloway/RegisterDialogs.h"
#include "station/register/common/ConfigFile.h"
#include "station/register/common/PrinterRegisterUtility.h"
#include "station/stationutil/ZULPrinterRegistration.h"

#include <commctrl.h>
#include <objbase.h>


namespace {
constexpr int kNoPrinterList = -4;
constexpr int kNoCandidateList = -1;
constexpr int kSeveralPrinters = -3;
constexpr int kNoNewPrinter = -5;
constexpr int kNotBound = -15;


std::wstring SinceStart() { return PrinterRegisterUtility::TickCountToString(static_cast<int>(::GetTickCount())); }
}  // namespace

BOOL CCallowayApp::InitInstance()
{
    // Started by a test: the emulated platform's USB list, spooler and clock, and the test's
    // installation as the folder root when the test names one (nothing for the installed
    // program, which has no such module). The root is the process's, so the print-job SDK's
    // module (its own copy of the folder code) reads the same installation.
    if (kv::platform::LoadEmulatedPlatformForProgram()) {
        wchar_t root[MAX_PATH] = {};
        const DWORD length = ::GetEnvironmentVariableW(L"KVTESTFOLDERROOT", root, MAX_PATH);
        if (length > 0 && length < MAX_PATH) ZULSetProcessFolderRootForTests(root);
    }
    ZUL_LOG_W(3, L"AutoPrinterRegister start [%ls]", SinceStart().c_str());
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    InitShellManager();
    m_pQRMSDK = std::make_unique<SDKAccessor>();
    if (!m_pQRMSDK->IsLoad()) {
        ZUL_LOG(1, "Failed to create SDKAccessor");
        return FALSE;
    }
    const int initialised = m_pQRMSDK->fn_Init ? m_pQRMSDK->fn_Init() : kNotBound;
    ZUL_LOG(3, "SDK Init Result=%d", initialised);
    m_bComInitialised = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    main();
    return FALSE;
}

int CCallowayApp::ExitInstance()
{
    if (m_pQRMSDK) {
        const int result = m_pQRMSDK->fn_Exit ? m_pQRMSDK->fn_Exit() : kNotBound;
        ZUL_LOG(3, "SDK Exit Result=%d", result);
        m_pQRMSDK.reset();
    }
    if (m_bComInitialised) ::CoUninitialize();
    m_bComInitialised = false;
    ZUL_LOG_W(3, L"AutoPrinterRegister end ExitCode=%d [%ls]", m_nExitCode, SinceStart().c_str());
    CWinApp::ExitInstance();
    return m_nExitCode;
}

int CCallowayApp::AnalyzeParam()
{
    const wchar_t* p = m_lpCmdLine ? m_lpCmdLine : L"";
    while (*p == L' ' || *p == L'\t') ++p;
    if (*p == L'"') ++p;
    if (*p == L'\0' || *p == L'"') return kCallowayGoOn;
    // The leading number, as the C library converts it.
    bool negative = false;
    if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
    long long value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        value = value * 10 + (*p - L'0');
        if (value > 0x7FFFFFFF) value = 0x80000000LL;
    }
    return static_cast<int>(negative ? -value : value);
}

void CCallowayApp::main()
{
    switch (AnalyzeParam()) {
    case 0:
        ZUL_LOG(3, "parameter ask");
        m_nExitCode = Ask();
        break;
    case 1:
        ZUL_LOG(3, "parameter execute");
        m_nExitCode = Execute();
        break;
    default:
        ZUL_LOG(3, "parameter invalid");
        ZUL_LOG(1, "invalid parameter.");
        m_nExitCode = kCallowayInvalidParameter;
        break;
    }
}

int CCallowayApp::CreateExecuter(std::unique_ptr<AutoReplace>& out)
{
    out.reset();
    ConfigFile config;
    std::vector<ZULPrinterInfo> newPrinters, candidates;
    int result = 0;
    if (FindNewPrinter(CPrinterDBAccessor::GetInstance(), false, newPrinters) != 0) {
        ZUL_LOG(1, "nResult == 0 (FindNewPrinter)");
        result = kNoPrinterList;
    } else if (ZUL_PR_GetReplaceCandidatePrinterInfoList(candidates) != 0) {
        ZUL_LOG(1, "nResult == 0 (ZUL_PR_GetReplaceCandidatePrinterInfoList)");
        result = kNoCandidateList;
    } else if (newPrinters.empty()) {
        ZUL_LOG(1, "vecUnRegisteredPrinter.size() > 0");
        result = kNoNewPrinter;
    } else if (candidates.size() > 1) {
        ZUL_LOG(1, "vecUnConnectedPrinter.size() <= 1");
        result = kSeveralPrinters;
    } else if (candidates.empty()) {
        ZUL_LOG(3, "Skip AutoPrinterRegistration");
    } else if (newPrinters.size() > 1) {
        ZUL_LOG(1, "vecUnRegisteredPrinter.size() == 1");
        result = kSeveralPrinters;
    } else if (config.IsEnable(L"AutoPrinterReplace")) {
        ZUL_LOG(3, "AutoPrinterReplace Enable");
        out = std::make_unique<AutoReplace>(candidates, newPrinters, m_pQRMSDK.get());
    } else {
        ZUL_LOG(3, "AutoPrinterReplace Disable");
    }
    ZUL_LOG(3, "UnConnectedCount=%d UnRegisteredCount=%d", static_cast<int>(candidates.size()),
            static_cast<int>(newPrinters.size()));
    ZUL_LOG(3, "Result=%d Created=%d", result, out ? 1 : 0);
    return result;
}

void CCallowayApp::ShowText(const std::wstring& text)
{
    ConfigFile config;
    CMessageDlg dialog;
    dialog.SetMessage(text);
    dialog.SetTimeOut(config.GetMessageDisplayTime());
    dialog.DoModal();
}

void CCallowayApp::ShowMessage(int messageId)
{
    ConfigFile config;
    std::wstring text;
    if (!config.GetString(messageId, text)) {
        ZUL_LOG(1, "failed to GetString");
        return;
    }
    ShowText(text);
}

int CCallowayApp::Ask()
{
    std::unique_ptr<AutoReplace> executer;
    const int result = CreateExecuter(executer);
    ConfigFile config;
    config.DeleteErrorStringID();
    config.DeleteStringIDAnsweredYes();
    int answer = kCallowayNoAnswer;
    if (executer) {
        const int locked = m_pQRMSDK->LockAll(executer->Unconnected());
        if (locked != 0) {
            ZUL_LOG(1, "failed to lock. Error=%d", locked);
            ShowText(executer->FailedMessage());
            answer = kCallowayAnswerNo;
        } else if (config.IsEnable(L"AskBeforeExecute")) {
            const int timeOut = config.GetMessageDisplayTime();
            const int prepared = executer->PreExecute();
            if (prepared != 0) {
                ZUL_LOG(1, "failed to PreExecute. Error=%d", prepared);
                ShowText(executer->FailedMessage());
                answer = kCallowayAnswerNo;
            } else {
                CAskDlg dialog;
                dialog.SetMessage(executer->AskMessage());
                dialog.SetTimeOut(timeOut);
                dialog.DoModal();
                answer = dialog.Answer();
            }
        } else {
            ZUL_LOG(3, "skip ask");
            answer = kCallowayAnswerYes;
        }
        m_pQRMSDK->UnlockAll();
        if (answer == kCallowayAnswerYes && !executer->SaveAnsweredYes()) ZUL_LOG(1, "SaveAnsweredYes != false");
    } else {
        ZUL_LOG(3, "nothing to do");
        if (result == kSeveralPrinters && config.IsEnable(L"AutoPrinterReplace")) ShowMessage(StringID_SeveralPrinters);
    }
    ZUL_LOG(3, "Answer=%d", answer);
    return answer == kCallowayAnswerYes ? kCallowayGoOn : kCallowayStop;
}

int CCallowayApp::Execute()
{
    std::unique_ptr<AutoReplace> executer;
    const int result = CreateExecuter(executer);
    int code = kCallowayFailed;
    if (executer) {
        const int locked = m_pQRMSDK->LockAll(executer->Unconnected());
        if (locked != 0) {
            ZUL_LOG(1, "failed to lock. Error=%d", locked);
            ShowText(executer->FailedMessage());
            code = 0;
        } else {
            CExecuteDlg dialog;
            dialog.SetExecuter(executer.get());
            code = dialog.PreExecute();
            if (code != 0) {
                ZUL_LOG(1, "failed to PreExecute. Error=%d", code);
                ShowText(executer->FailedMessage());
            } else {
                dialog.DoModal();
                code = dialog.GetResult();
                if (code != 0) {
                    ZUL_LOG(1, "finish. failed. Error=%d", code);
                    ShowText(executer->FailedMessage());
                } else {
                    executer.reset();
                    ZUL_LOG(3, "finish. reboot");
                    code = kCallowayRestart;
                }
            }
        }
        m_pQRMSDK->UnlockAll();
    } else {
        ConfigFile config;
        if (config.GetStringIDAnsweredYes() != 0) {
            ShowMessage(config.GetErrorStringID());
        } else if (result == kSeveralPrinters && config.IsEnable(L"AutoPrinterReplace")) {
            ShowMessage(StringID_SeveralPrinters);
        }
    }
    return code;
}
