#include "station/helpers/lomax/LomaxApp.h"

#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "platform/handles.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cwctype>

namespace {

constexpr wchar_t kCompanyKey[] = L"Quintara";
constexpr wchar_t kSection[] = L"takeover";
constexpr wchar_t kCount[] = L"count";

CString Numbered(LPCWSTR stem, int n) {
    CString name;
    name.Format(L"%s%d", stem, n);
    return name;
}

// The queues of one driver (by its definition key) with their link ids; false when the
// driver's name or the queues cannot be had.
bool QueuesOf(int definition, std::vector<ZULQueueLinkInfo>& out) {
    wchar_t driver[kZULDefinitionBufferSize] = {};
    if (ZULUtilGetDefinitionValue(definition, driver) != 0) {
        ZUL_LOG(1, "ZULUtilGetDefinitionValue (%d)", definition);
        return false;
    }
    return ZULGetPrinterList(driver, out);
}

}  // namespace

CLomaxApp::Mode CLomaxApp::ModeFromArguments(const std::vector<std::wstring>& arguments) {
    for (std::wstring argument : arguments) {
        for (auto& c : argument) c = static_cast<wchar_t>(std::towupper(c));
        if (argument == L"-S") return ModeSave;
        if (argument == L"-R") return ModeRestore;
    }
    return ModeNone;
}

CLomaxApp::Mode CLomaxApp::ModeFromCommandLine(LPCWSTR commandLine) {
    std::vector<std::wstring> arguments;
    if (commandLine && *commandLine) {
        int count = 0;
        LPWSTR* argv = ::CommandLineToArgvW(commandLine, &count);
        const kv::platform::UniqueLocal owned(argv);
        if (argv)
            for (int i = 0; i < count; ++i) arguments.emplace_back(argv[i]);
    }
    return ModeFromArguments(arguments);
}

BOOL CLomaxApp::InitInstance() {
    ZUL_LOG(3, "IN");
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    InitShellManager();
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    SetRegistryKey(kCompanyKey);
    const Mode mode = ModeFromCommandLine(m_lpCmdLine);
    ZUL_LOG(3, "Param [%d]", static_cast<int>(mode));
    if (mode != ModeNone) LinkTakeover(mode);
    ZUL_LOG(3, "OUT");
    // No window: the program ends here, with exit code 0 whatever the outcome.
    return FALSE;
}

bool CLomaxApp::LinkTakeover(Mode mode) {
    if (mode == ModeSave) return Save();
    if (mode == ModeRestore) return Restore();
    return false;
}

bool CLomaxApp::Save() {
    // Standard queues first, then the EX queues. A listing that fails leaves an earlier save as
    // it is (a count of 0 written now would lose it).
    std::vector<ZULQueueLinkInfo> standard, ex;
    if (!QueuesOf(ZULDefinition_DriverName, standard) || !QueuesOf(ZULDefinition_DriverNameEx, ex)) {
        ZUL_LOG(1, "ZULGetPrinterList");
        return false;
    }
    bool result = true;
    int n = 0;
    for (const auto* list : {&standard, &ex}) {
        for (const ZULQueueLinkInfo& queue : *list) {
            ++n;
            if (!WriteProfileString(kSection, Numbered(L"queue", n), queue.QueueName) ||
                !WriteProfileString(kSection, Numbered(L"linkid", n), queue.LinkId)) {
                ZUL_LOG_W(1, L"WriteProfileString [%s][%s]", queue.QueueName, queue.LinkId);
                result = false;
                continue;
            }
            ZUL_LOG_W(3, L"SAVE [%s][%s]", queue.QueueName, queue.LinkId);
        }
    }
    if (!WriteProfileInt(kSection, kCount, n)) {
        ZUL_LOG(1, "WriteProfileString Count[%d]", n);
        result = false;
    }
    ZUL_LOG(3, "SAVE Count [%d]", n);
    return result;
}

bool CLomaxApp::Restore() {
    const int count = static_cast<int>(GetProfileInt(kSection, kCount, 0));
    ZUL_LOG(3, "RESTORE Count [%d]", count);
    bool failed = false;
    for (int n = 1; n <= count; ++n) {
        const CString queueValue = Numbered(L"queue", n), linkValue = Numbered(L"linkid", n);
        const CString queue = GetProfileString(kSection, queueValue, L"");
        const CString linkId = GetProfileString(kSection, linkValue, L"");
        if (queue.IsEmpty() || linkId.IsEmpty()) {
            ZUL_LOG_W(1, L"GetProfileString [%s]", static_cast<LPCWSTR>(queue.IsEmpty() ? queueValue : linkValue));
            failed = true;
            continue;
        }
        if (!ZULSetLinkID(queue, linkId)) {
            ZUL_LOG_W(1, L"ZULSetLinkID() [%s][%s]", static_cast<LPCWSTR>(queue), static_cast<LPCWSTR>(linkId));
            failed = true;
            continue;
        }
        ZUL_LOG_W(3, L"RESTORE [%s][%s]", static_cast<LPCWSTR>(queue), static_cast<LPCWSTR>(linkId));
    }
    // Kept for a later restore when any entry failed.
    if (failed) return false;
    if (!WriteProfileString(kSection, nullptr, nullptr)) {
        ZUL_LOG(1, "WriteProfileString Clear");
        return false;
    }
    return true;
}
