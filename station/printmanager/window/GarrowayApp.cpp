/*
 * Runs the program from start to exit code. MFC calls InitInstance, which leaves all the work to
 * Start and keeps its result for ExitInstance to return. Start reads the command line, then either
 * hands a printer over and leaves, or claims the single instance, lists the printers, prepares the
 * hot folder, opens the SDK and shows one modal dialog. Once the exclusion file is made, the early
 * exits that follow delete it before they return.
 */
#include "station/printmanager/window/GarrowayApp.h"

#include "platform/emulated_forms.h"
#include "common/ZULErrorTblUtil.h"
#include "common/ZULFolders.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "station/printmanager/engine/AshgroveSdk.h"
#include "station/printmanager/startup/GarrowayStartup.h"
#include "station/printmanager/window/GarrowayDlg.h"
#include "station/printmanager/yot/PMYotAccessor.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"
#include "station/stationutil/ZULHotFolderPath.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

namespace {

constexpr int kArchitecture = sizeof(void*) == 8 ? ZULArch_x64 : ZULArch_x86;
constexpr UINT kStringHotFolder = 129;
// The folder root of a test's installation (honoured only with the emulated platform loaded).
constexpr const wchar_t* kTestRootOption = L"-KVTESTROOT:";
// The registry key (below HKLM) naming the error table of a test's installation, in place of the
// model's key (honoured only with the emulated platform loaded).
constexpr const wchar_t* kTestErrorTableOption = L"-KVTESTERRORTABLE:";

// Returns an empty path when the lookup fails, which Start checks before it reads the settings
// file.
std::wstring ModulePath(int id)
{
    wchar_t path[1024] = {};
    if (ZULUtilGetModulePathForSDK(id, kArchitecture, ZULModuleKind_Data, ZULPath_Full, path) != 0) return {};
    return path;
}

// Takes the language from the first printer in the list alone. An empty list, a failed setup or a
// missing DEVMODE gives kNoDriverLangId.
uint32_t GetDriverLangID(const std::vector<PRINTER_LIST_INFO>& printers)
{
    if (printers.empty()) return garroway::kNoDriverLangId;
    CPMYotAccessor accessor;
    const int result = accessor.Setup(printers.front().strPrinterName);
    if (result != 0) {
        ZUL_LOG(1, "QRMERROR_NO_ERROR == nResult (%d)", result);
        return garroway::kNoDriverLangId;
    }
    DEVMODEW* devMode = accessor.GetDevMode();
    if (!devMode) return garroway::kNoDriverLangId;
    // The driver's private data lies directly behind the public DEVMODE, so the size passed is
    // dmSize plus dmDriverExtra. The structure is released only after the id has been read from
    // it.
    const uint32_t id = garroway::DriverLangIdOf(reinterpret_cast<const uint8_t*>(devMode),
                                                 static_cast<size_t>(devMode->dmSize) + devMode->dmDriverExtra);
    accessor.ReleaseDevMode(devMode);
    return id;
}

}  // namespace

BOOL CGarrowayApp::InitInstance()
{
    m_nExitCode = Start();
    // FALSE keeps MFC from entering its own message loop: the dialog has already run and closed
    // inside Start.
    return FALSE;
}

int CGarrowayApp::ExitInstance()
{
    CWinApp::ExitInstance();
    return m_nExitCode;
}

int CGarrowayApp::Start()
{
    ZUL_LOG(3, "IN");
    std::vector<std::wstring> arguments;
    int count = 0;
    if (LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        // Argument 0 is the program itself and is skipped.
        for (int i = 1; i < count; ++i) arguments.emplace_back(argv[i]);
        ::LocalFree(argv);
    }
    // Started by a test: the emulated platform (its clock, so no retry waits in real time) and
    // the test's folder root and error table, given on the command line; none exists for the
    // installed program. The root is the process's, so the print-job SDK's module (its own copy
    // of the folder code) reads the same installation.
    if (kv::platform::LoadEmulatedPlatformForProgram()) {
        for (const std::wstring& argument : arguments) {
            // rfind from position 0 matches only at the start of the argument, so the option's
            // name must come first and the rest is its value.
            if (argument.rfind(kTestRootOption, 0) == 0)
                ZULSetProcessFolderRootForTests(argument.substr(wcslen(kTestRootOption)));
            else if (argument.rfind(kTestErrorTableOption, 0) == 0)
                ZULSetErrorTableKeyForTests(argument.substr(wcslen(kTestErrorTableOption)));
        }
    }
    RegisterGarrowayWindowClass();
    wchar_t self[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A path too long for the buffer is cut and reported as MAX_PATH, so that length counts as a
    // failure too.
    if (length == 0 || length >= MAX_PATH) return garroway::kExitFailed;
    std::wstring module = self;
    module = module.substr(module.find_last_of(L'\\') + 1);
    const std::wstring settings = ModulePath(ZULDataID_PrintManagerCfg);

    const garroway::GarrowayOptions options = garroway::AnalyzeOption(arguments);
    // The hand-over comes before the instance check, so it also works while another instance is
    // running.
    if (options.HandOver()) {
        garroway::HandOverPrinter(settings, options.printerName);
        return garroway::kExitHandedOver;
    }
    m_instance = std::make_unique<garroway::CSingleInstance>();
    if (m_instance->IsExecuted()) {
        ZUL_LOG(3, "OUT Executed");
        return garroway::kExitExecuted;
    }

    wchar_t driverEx[1024] = {};
    ZULUtilGetDefinitionValue(ZULDefinition_DriverNameEx, driverEx);
    std::vector<ZULQueueLinkInfo> queues;
    garroway::ReadPrinterList(driverEx, queues);
    if (queues.empty()) {
        ZUL_LOG(1, "No Driver EX");
        return garroway::kExitNoDriverEx;
    }
    std::vector<PRINTER_LIST_INFO> printers;
    for (const ZULQueueLinkInfo& queue : queues) {
        PRINTER_LIST_INFO record{};
        // lstrcpynW cuts a longer text and always ends it with a zero.
        lstrcpynW(record.strPrinterName, queue.QueueName, kZULQueueTextChars);
        lstrcpynW(record.strLinkId, queue.LinkId, kZULQueueTextChars);
        lstrcpynW(record.strPortName, queue.PortName, kZULQueueTextChars);
        printers.push_back(record);
    }

    m_marker = std::make_unique<garroway::CGarrowayMarker>(ModulePath(ZULDataID_SystemProgramData), module);
    // From here on the exclusion file exists, and an early return has to delete it first.
    if (!m_marker->MakeExclusionFile()) return garroway::kExitExecuted;
    const uint32_t languageId = GetDriverLangID(printers);

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    // MFC looks for the language resource module inside CWinApp::InitInstance, so the id is stored
    // before that call.
    m_nLangResourceLCID = languageId;
    CWinApp::InitInstance();

    wchar_t hot[1024] = {};
    std::wstring hotFolder;
    // If no path is found, hotFolder stays empty and goes to the check as such.
    if (GetHotFolderPath(hot)) hotFolder = hot;
    if (!garroway::CheckHotFolder(hotFolder)) {
        CString text, caption;
        text.LoadString(kStringHotFolder);
        caption.LoadString(IDS_GARROWAY_CAPTION);
        CString title;
        title.Format(caption, ZULModelName);
        ::MessageBoxW(nullptr, text, title, MB_OK | MB_ICONERROR);
        m_marker->DeleteExclusionFile();
        return garroway::kExitHotFolder;
    }
    // Without a settings path, or without the key, the value is 0 and files are not kept.
    const int keepFiles = settings.empty() ? 0 : static_cast<int>(::GetPrivateProfileIntW(garroway::kConfigSection, garroway::kKeyNoDelFile, 0, settings.c_str()));
    garroway::CleanHotFolder(hotFolder, keepFiles != 0);
    const std::wstring spool = garroway::CreateHotFolder(hotFolder);
    const garroway::LocaleInfo locale = garroway::GetOSLocalizeInfo();

    // Declared outside the dialog's block, so the SDK object outlives the dialog that is given it.
    CAshgroveSdk sdk;
    if (sdk.InitResult() != 0) {
        ZUL_LOG(1, "QRM_InitInstance (%d)", sdk.InitResult());
        m_marker->DeleteExclusionFile();
        return garroway::kExitFailed;
    }
    EnableControlContainer();
    int result = 0;
    {
        CGarrowayDlg dialog(sdk, m_paperTypes, printers);
        dialog.SetSpoolFolder(spool);
        dialog.SetDisplay(locale.dateOrder, locale.measurement, locale.decimal);
        dialog.SetLanguageId(static_cast<int>(languageId));
        // The callbacks hold a plain pointer; m_marker stays the owner and, as a member, outlives
        // the dialog.
        garroway::CGarrowayMarker* marker = m_marker.get();
        dialog.m_deleteExclusionFile = [marker] { marker->DeleteExclusionFile(); };
        dialog.m_createEndSessionFile = [marker] { marker->CreateEndSessionFile(); };
        m_pMainWnd = &dialog;
        result = static_cast<int>(dialog.DoModal());
        // Cleared while the dialog still exists, so MFC is not left with a pointer to a destroyed
        // window object.
        m_pMainWnd = nullptr;
    }
    ZUL_LOG(3, "OUT");
    // A negative result, such as the -1 of a dialog that could not be created, is passed on.
    // Button results such as IDOK (1) become 0.
    return result < 0 ? result : 0;
}
