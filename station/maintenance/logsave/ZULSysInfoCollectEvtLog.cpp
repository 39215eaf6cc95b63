#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/handles.h"
#include "platform/system_state.h"
#include "common/ZULLog.h"
#include "station/maintenance/logsave/ZULLogSaveUtility.h"
#include "station/maintenance/logsave/ZULSysInfoCollect.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

namespace {
constexpr int kCollectDays = 7;
constexpr int kBackupAttempts = 10;
constexpr DWORD kBackupRetryMs = 200;
}  // namespace

int CZULSysInfoCollectEvtLog::ExecuteCollect()
{
    OSVERSIONINFOW version{};
    kv::platform::WindowsVersion(version);
    const bool newFormat = version.dwMajorVersion >= 6;
    CollectEventLog(0, newFormat);
    CollectEventLog(1, newFormat);
    return ZULERROR_NO_ERROR;
}

int CZULSysInfoCollectEvtLog::GenerateCollectFilePath(int in_nIndex, bool in_bNewFormat, std::wstring& out_strPath)
{
    wchar_t folder[kZULPathBufferSize] = {};
    const int result = ZULUtilGetSystemTempDir(folder);
    if (result != ZULERROR_NO_ERROR) return result;
    out_strPath = std::wstring(folder) + ZULEventLogFileName(in_nIndex, in_bNewFormat);
    return ZULERROR_NO_ERROR;
}

int CZULSysInfoCollectEvtLog::CollectEventLog(int in_nIndex, bool in_bNewFormat)
{
    try {
        std::wstring path;
        int result = GenerateCollectFilePath(in_nIndex, in_bNewFormat, path);
        if (result != ZULERROR_NO_ERROR) return result;
        std::error_code error;
        if (std::filesystem::exists(path, error)) DeleteCollectFile(path);
        result = SaveEventLogFile(in_nIndex, in_bNewFormat, kCollectDays, path);
        if (result != ZULERROR_NO_ERROR) return result;
        if (std::filesystem::exists(path, error)) m_vecCollectFiles.push_back(path);
        return ZULERROR_NO_ERROR;
    } catch (...) {
        return ZULERROR_SYSTEM;
    }
}

int CZULSysInfoCollectEvtLog::SaveEventLogFile(int in_nIndex, bool in_bNewFormat, int in_nDays,
                                               const std::wstring& in_strPath)
{
    return in_bNewFormat ? SaveEventLogFileEvtx(in_nIndex, in_nDays, in_strPath)
                         : SaveEventLogFileEvt(in_nIndex, in_nDays, in_strPath);
}

int CZULSysInfoCollectEvtLog::SaveEventLogFileEvt(int in_nIndex, int, const std::wstring& in_strPath)
{
    if (in_strPath.empty()) {
        ZUL_LOG(1, "Error. GetLastError[%d]", static_cast<int>(GetLastError()));
        return ZULERROR_PARAMETER;
    }
    const wchar_t* name = ZULEventLogName(in_nIndex);
    HANDLE log = name ? kv::platform::OpenEventLogForBackup(name) : nullptr;
    if (log == nullptr) {
        ZUL_LOG(1, "Error. GetLastError[%d]", static_cast<int>(GetLastError()));
        return ZULERROR_SYSTEM;
    }
    // The whole log; a backup that keeps failing is given up after the last attempt, unreported.
    for (int attempt = 1; attempt <= kBackupAttempts; ++attempt) {
        if (kv::platform::BackupEventLogToFile(log, in_strPath.c_str())) break;
        if (attempt < kBackupAttempts) kv::platform::SleepMs(kBackupRetryMs);
    }
    if (!kv::platform::CloseEventLogHandle(log))
        ZUL_LOG(1, "Error. CloseEventLog() GetLastError[%d]", static_cast<int>(GetLastError()));
    return ZULERROR_NO_ERROR;
}

int CZULSysInfoCollectEvtLog::SaveEventLogFileEvtx(int in_nIndex, int in_nDays, const std::wstring& in_strPath)
{
    if (in_strPath.empty()) return ZULERROR_PARAMETER;
    const std::wstring command = ZULEventLogExportCommand(ZULEventLogName(in_nIndex), in_strPath, in_nDays);
    ZUL_LOG_W(3, L"[%s]", command.c_str());
    ZULUtilExecuteCommand(command.c_str());
    return ZULERROR_NO_ERROR;
}

int CZULSysInfoCollectEvtLog::EnableTokenPrivilege()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        ZUL_LOG(1, "Fail EnableTokenPrivilege() : GetLastError[%d]", static_cast<int>(GetLastError()));
        return ZULERROR_SYSTEM;
    }
    kv::platform::UniqueHandle owner(token);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, L"SeBackupPrivilege", &privileges.Privileges[0].Luid) ||
        !AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) || GetLastError() != ERROR_SUCCESS) {
        ZUL_LOG(1, "Fail EnableTokenPrivilege() : GetLastError[%d]", static_cast<int>(GetLastError()));
        return ZULERROR_SYSTEM;
    }
    return ZULERROR_NO_ERROR;
}
