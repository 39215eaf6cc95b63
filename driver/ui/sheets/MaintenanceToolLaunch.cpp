/*
 * Starts the maintenance tool for one printer. RunMaintenanceTool loads the utility library, asks
 * it for the tool's path, has BuildMaintenanceToolParameters write the command line and passes
 * both to the launcher. Each step needs the one before it, so the first failure is logged and ends
 * the run with 0.
 */
#include "driver/ui/sheets/MaintenanceToolLaunch.h"

#include <cwchar>

#include "driver/ui/common/CommandLine.h"
#include "driver/ui/common/DrvLog.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/handles.h"
#include "platform/launcher.h"
#endif

namespace kv::driverui {

int BuildMaintenanceToolParameters(const std::wstring& printerName, std::uint16_t languageId, int localeMeasure,
                                   std::wstring& parameters) {
    wchar_t language[8];
    std::swprintf(language, 8, L"%04x", static_cast<unsigned>(languageId));
    // The text grows in a local string, so the caller's parameters stay as they were when an
    // append fails; the && chain stops at the first part that does not fit.
    std::wstring line;
    const bool fits = AppendCommandLineText(line, L" /P ", kMaintenanceParametersMax) &&
                      AppendQuotedArgument(line, printerName, kMaintenanceParametersMax) &&
                      AppendCommandLineText(line, L" /L ", kMaintenanceParametersMax) &&
                      AppendCommandLineText(line, language, kMaintenanceParametersMax) &&
                      AppendCommandLineText(line, L" /U ", kMaintenanceParametersMax) &&
                      AppendCommandLineText(line, localeMeasure == 1 ? L"METER" : L"INCH", kMaintenanceParametersMax);
    if (!fits) return 0;
    parameters = line;
    return 1;
}

#ifdef _WIN32
namespace {

using PFN_GetMaintenanceToolPath = int (*)(wchar_t*);
constexpr int kToolPathChars = 1024;

}  // namespace

int RunMaintenanceTool(const MaintenanceToolRequest& request) {
    if (request.utilityLibrary.empty()) {
        KV_DRV_LOG_CHECK("bRetGetModule != FALSE", 0);
        return 0;
    }
    // The holder keeps the library loaded while getPath is called and frees it on every return
    // below.
    platform::UniqueModule module(LoadLibraryW(request.utilityLibrary.c_str()));
    if (!module) {
        KV_DRV_LOG_CHECK("hModule != NULL", 0);
        return 0;
    }
    auto getPath = reinterpret_cast<PFN_GetMaintenanceToolPath>(GetProcAddress(module.get(), "GetMaintenanceToolPath"));
    if (!getPath) {
        KV_DRV_LOG_CHECK("fncGetMTPath != NULL", 0);
        return 0;
    }
    std::wstring toolPath(kToolPathChars, L'\0');
    // Here 0 means success, the reverse of this function's own result.
    if (getPath(toolPath.data()) != 0) {
        KV_DRV_LOG_CHECK("fncGetMTPath( strMaintenanceToolPath ) == ZULERROR_NO_ERROR", 0);
        return 0;
    }
    // Cuts the 1024-character buffer at the first null; otherwise the path would carry its
    // trailing nulls as part of its length.
    toolPath.resize(wcsnlen(toolPath.c_str(), kToolPathChars - 1));
    std::wstring parameters;
    if (!BuildMaintenanceToolParameters(request.printerName, request.languageId, request.localeMeasure, parameters)) {
        KV_DRV_LOG_CHECK("BuildMaintenanceToolParameters() != 0", 0);
        return 0;
    }
    const std::wstring message = L"Run maintenance tool parameter:" + parameters;
    KV_DRV_LOG_W(3, "CPropMain::RunMaintenanceTool", message.c_str());
    platform::LaunchRequest launch;
    launch.file = toolPath;
    launch.parameters = parameters;
    launch.show = SW_SHOW;
    DWORD error = 0;
    if (!platform::Launch(launch, &error)) {
        KV_DRV_LOG_CHECK("ShellExecuteExW() != FALSE", static_cast<int>(error));
        return 0;
    }
    return 1;
}
#endif

}  // namespace kv::driverui
