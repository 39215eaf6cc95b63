/*
 * Starts the print manager in status mode for one printer. The start runs as a chain: load the
 * utility library, ask it for the program path, build the parameters, launch. Each step needs the
 * result of the one before, and the first that fails logs its condition and ends the call with 0.
 */
#include "driver/ui/sheets/PrintManagerLaunch.h"

#include <cwchar>

#include "driver/ui/common/CommandLine.h"
#include "driver/ui/common/DrvLog.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "platform/handles.h"
#include "platform/launcher.h"
#endif

namespace kv::driverui {

int BuildPrintManagerStatusParameters(const std::wstring& printerName, std::wstring& parameters) {
    std::wstring line;
    // The quoted name is appended only if the prefix fitted, and both calls get the same limit for
    // the whole line. Building in a local keeps the caller's string unchanged on failure.
    const bool fits = AppendCommandLineText(line, L" -STM -P:", kPrintManagerParametersMax) &&
                      AppendQuotedArgument(line, printerName, kPrintManagerParametersMax);
    if (!fits) return 0;
    parameters = line;
    return 1;
}

#ifdef _WIN32
namespace {

// The start record is the platform's own, sized by sizeof: 112 bytes in the 64-bit module and 60
// in the 32-bit one (a fixed 112 would make the 32-bit start refuse or misread it).
static_assert(sizeof(SHELLEXECUTEINFOW) == (sizeof(void*) == 8 ? 112 : 60), "SHELLEXECUTEINFOW layout");

using PFN_GetExDriverToolPath = int (*)(wchar_t*);
constexpr int kToolPathChars = 1024;
constexpr char kCheckTag[] = "[ZUL]";

// A failed step: "[ZUL]<file>(<line>)\t<condition>\t<value>\n" at level 1.
#define KV_PM_LOG_CHECK(checkText, value)                                                                       \
    ::kv::driverui::DebugLogPrintfA(1, ::kv::driverui::kDrvLogLineSize, "%s%s(%d)\t%s\t%d\n", kCheckTag,      \
                                    ::kv::driverui::DrvLogFileName(__FILE__), __LINE__, (checkText), static_cast<int>(value))

}  // namespace

int StartPrintManagerStatus(const PrintManagerRequest& request) {
    if (!request.haveLibrary) {
        // The check is a macro so that __LINE__ in the record is the line of the failed step.
        KV_PM_LOG_CHECK("bRetGetModule != FALSE", 0);
        return 0;
    }
    // The handle lives until the function returns, which keeps the function pointer fetched below
    // valid during its call.
    platform::UniqueModule module(LoadLibraryW(request.utilityLibrary.c_str()));
    if (!module) {
        KV_PM_LOG_CHECK("hModule != NULL", 0);
        return 0;
    }
    auto getPath = reinterpret_cast<PFN_GetExDriverToolPath>(GetProcAddress(module.get(), "GetExDriverToolPath"));
    if (!getPath) {
        KV_PM_LOG_CHECK("fncGetDTPath != NULL", 0);
        return 0;
    }
    std::wstring toolPath(kToolPathChars, L'\0');
    // Zero means success here, the reverse of this function's own result.
    if (getPath(toolPath.data()) != 0) {
        KV_PM_LOG_CHECK("fncGetDTPath( strDriverToolPath ) == ZULERROR_NO_ERROR", 0);
        return 0;
    }
    // Cuts the 1024-character buffer at the terminator; otherwise the padding nulls would remain
    // part of the path string.
    toolPath.resize(wcsnlen(toolPath.c_str(), kToolPathChars - 1));
    std::wstring parameters;
    if (!BuildPrintManagerStatusParameters(request.printerName, parameters)) {
        KV_PM_LOG_CHECK("BuildPrintManagerStatusParameters() != 0", 0);
        return 0;
    }
    const std::wstring message = L"Run driver tool parameter:" + parameters;
    KV_DRV_LOG_W(3, "CPropMain::RunExDriverToolSTM", message.c_str());
    platform::LaunchRequest launch;
    launch.file = toolPath;
    launch.parameters = parameters;
    launch.show = SW_SHOW;
    DWORD error = 0;
    if (!platform::Launch(launch, &error)) {
        // The record carries the launcher's error code, where the earlier checks log 0.
        KV_PM_LOG_CHECK("ShellExecuteExW() != FALSE", static_cast<int>(error));
        return 0;
    }
    return 1;
}
#endif

}  // namespace kv::driverui
