/*
 * Gives the registration programs the system calls they share: installed paths, the database
 * backup, running a program to its end, centring a window and restarting Windows. No state is kept
 * between calls. BackupPrinterDB builds its source and target from three GetModulePath lookups and
 * just stops on a failure; the other steps that can fail tell the caller by returning false.
 */
#include "station/register/common/PrinterRegisterUtility.h"

#include "platform/launcher.h"
#include "platform/system_state.h"
#include "station/register/common/ConfigFile.h"
#include "platform/handles.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <objbase.h>

#include <cwchar>
#include <vector>

namespace PrinterRegisterUtility {

// out is written on success only; a failed lookup leaves the caller's string as it was.
bool GetModulePath(int id, int kind, int fullPath, std::wstring& out) {
    wchar_t path[1024] = {};
    const int result = ZULUtilGetModulePath(id, ZULArch_x86, kind, fullPath, path);
    if (result != ZULERROR_NO_ERROR) {
        ZULLogCheckBail(__FILE__, __LINE__, "nZULResult == ZULERROR_NO_ERROR");
        return false;
    }
    out = path;
    return true;
}

void BackupPrinterDB() {
    ZUL_LOG(3, "IN");
    std::wstring database, name, log;
    if (!GetModulePath(ZULDataID_PrinterIdInfo, ZULModuleKind_Data, ZULPath_Full, database) ||
        !GetModulePath(ZULDataID_PrinterIdInfo, ZULModuleKind_Data, ZULPath_NameOnly, name) ||
        !GetModulePath(ZULDataID_Log, ZULModuleKind_Data, ZULPath_Full, log)) {
        ZULLogCheckBail(__FILE__, __LINE__, "bGet != false");
        return;
    }
    // The log path without its extension, when it has one.
    const size_t slash = log.find_last_of(L'\\');
    const size_t dot = log.find_last_of(L'.');
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) log.resize(dot);
    const size_t nameDot = name.find_last_of(L'.');
    if (nameDot == std::wstring::npos) {
        ZULLogCheckBail(__FILE__, __LINE__, "nPos != std::wstring::npos");
        return;
    }
    const std::wstring base = name.substr(0, nameDot);
    // Without a backslash, npos + 1 wraps to 0 and the folder is empty, so the search runs in the
    // current directory.
    const std::wstring folder = database.substr(0, database.find_last_of(L'\\') + 1);
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    wchar_t stamp[32] = {};
    const int written = std::swprintf(stamp, 32, L"_%04d%02d%02d_%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                                      now.wMinute, now.wSecond);
    if (written <= 0) {
        ZULLogCheckBail(__FILE__, __LINE__, "nWrite > 0");
        return;
    }
    // No separator is added: a log path ending in a backslash puts the new folder inside the log
    // folder. A folder that exists already, as after two backups within one second, is used again.
    const std::wstring target = log + base + stamp;
    ::CreateDirectoryW(target.c_str(), nullptr);
    // The matching files copied one by one, each overwriting what the folder holds (in place of
    // an "xcopy.exe ... /Y" run, which an elevated run would find by its bare name).
    WIN32_FIND_DATAW found{};
    kv::platform::UniqueFind search(::FindFirstFileW((folder + base + L"*").c_str(), &found));
    if (!search) return;
    do {
        // In a do-while, continue still evaluates the condition, so the search moves on past a
        // folder.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring from = folder + found.cFileName, to = target + L"\\" + found.cFileName;
        if (!::CopyFileW(from.c_str(), to.c_str(), FALSE))
            ZUL_LOG_W(1, L"CopyFile [%s][%s] %d", from.c_str(), to.c_str(), static_cast<int>(::GetLastError()));
    } while (::FindNextFileW(search.get(), &found));
    ZUL_LOG(3, "OUT");
}

// Blocks the calling thread until the program ends. exitCode is written only when true is
// returned, and true says nothing about the program's own success.
bool RunApplication(const std::wstring& program, const std::wstring& parameters, bool elevate, DWORD& exitCode,
                    StartStyle style) {
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    kv::platform::LaunchRequest request;
    request.file = program;
    request.parameters = parameters;
    // elevate has an effect in the Shown style only; a hidden start ignores it.
    if (style == StartStyle::Shown) {
        request.show = SW_SHOWNORMAL;
        if (elevate) request.verb = L"runas";
    } else {
        request.show = SW_HIDE;
    }
    DWORD error = 0;
    kv::platform::UniqueHandle process = kv::platform::Launch(request, &error);
    bool result = false;
    if (!process) {
        ZUL_LOG(1, "ShellExecuteEx %d", static_cast<int>(error));
    } else {
        ::WaitForSingleObject(process.get(), INFINITE);
        DWORD code = 0;
        const BOOL got = ::GetExitCodeProcess(process.get(), &code);
        ZUL_LOG(3, "Get=%d, ExitCode=%d", got ? 1 : 0, static_cast<int>(code));
        if (got) {
            exitCode = code;
            result = true;
        }
    }
    // S_FALSE (COM already initialised on this thread) is a success too and needs its own
    // CoUninitialize; after RPC_E_CHANGED_MODE there is nothing to balance.
    if (SUCCEEDED(com)) ::CoUninitialize();
    return result;
}

bool TopMost(HWND window) {
    RECT work{}, rect{};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) || !::GetWindowRect(window, &rect)) {
        ZULLogCheckBail(__FILE__, __LINE__, "bGet != FALSE");
        return false;
    }
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Half the spare space is added to the work area's own origin, which a task bar at the left or
    // top moves away from 0. With a work area from 0 to 1920 and a width of 400, left is 0 + (1920
    // - 400) / 2 = 760.
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    return ::SetWindowPos(window, HWND_TOPMOST, left, top, 0, 0, SWP_NOSIZE | SWP_NOOWNERZORDER) != FALSE;
}

bool Reboot() {
    ConfigFile config;
    if (!config.IsRebootEnabled()) {
        ::MessageBoxW(nullptr, L"reboot", L"", MB_OK);
        return true;
    }
    kv::platform::UniqueHandle token;
    {
        HANDLE raw = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return false;
        token.reset(raw);
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) return false;
    // The call succeeds even when the token lacks the privilege and tells it only through
    // ERROR_NOT_ALL_ASSIGNED, so the last error must be read right after it.
    if (!::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr) || ::GetLastError() != ERROR_SUCCESS)
        return false;
    ZUL_LOG(3, "ExitWindowsEx");
    kv::platform::RequestSystemExit(EWX_REBOOT, 0);
    return true;
}

std::wstring TickCountToString(int milliseconds) {
    wchar_t text[32] = {};
    // 3723004 gives 62:03.004: 62 whole minutes, 3723 % 60 = 3 seconds and 4 milliseconds.
    std::swprintf(text, 32, L"%02d:%02d.%03d", milliseconds / 60000, (milliseconds / 1000) % 60, milliseconds % 1000);
    return text;
}

}  // namespace PrinterRegisterUtility
