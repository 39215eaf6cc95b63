#include "platform/system_state.h"
#include "common/ZULFolders.h"
#include "common/ZULLog.h"
#include "station/maintenance/logsave/ZULLogSaveUtility.h"
#include "station/maintenance/logsave/ZULSysInfoCollect.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

int CZULSysInfoCollectCrushLog::GetDefaultWatsonPaths(std::wstring& out_strLogPath, std::wstring& out_strDmpPath)
{
    std::wstring folder;
    if (ZULGetCommonAppDataFolder(folder) != ZULERROR_NO_ERROR) {
        ZUL_LOG(1, "ZULGetCommonAppDataFolder bail");
        return ZULERROR_SYSTEM;
    }
    const std::wstring watson = folder + L"\\Microsoft\\Dr Watson\\";
    out_strLogPath = watson + L"Drwtsn32.log";
    out_strDmpPath = watson + L"user.dmp";
    ZUL_LOG_W(3, L"Init WatsonLogPath[%s]", out_strLogPath.c_str());
    ZUL_LOG_W(3, L"Init WatsonDmpPath[%s]", out_strDmpPath.c_str());
    return ZULERROR_NO_ERROR;
}

int CZULSysInfoCollectCrushLog::GetRegistryWatsonPaths(std::wstring& out_strLogPath, std::wstring& out_strDmpPath)
{
    wchar_t value[kZULRegistryValueBytes / sizeof(wchar_t)] = {};
    out_strLogPath.clear();
    out_strDmpPath.clear();
    int result = ZULUtilGetRegistryValue(L"LogFilePath", value);
    if (result == ZULERROR_NO_ERROR) out_strLogPath = std::wstring(value) + L"Drwtsn32.log";
    const int dump = ZULUtilGetRegistryValue(L"CrashDumpFile", value);
    if (dump == ZULERROR_NO_ERROR) out_strDmpPath = value;
    ZUL_LOG_W(3, L"Reg WatsonLogPath[%s]", out_strLogPath.c_str());
    ZUL_LOG_W(3, L"Reg WatsonDmpPath[%s]", out_strDmpPath.c_str());
    return result != ZULERROR_NO_ERROR ? result : dump;
}

int CZULSysInfoCollectCrushLog::ExecuteCollect()
{
    try {
        OSVERSIONINFOW version{};
        kv::platform::WindowsVersion(version);
        if (version.dwMajorVersion > 5) {
            ZUL_LOG(3, "Not collect OS Version.[%d.%d BuildNumber:%d PlatformId:%d]",
                    static_cast<int>(version.dwMajorVersion), static_cast<int>(version.dwMinorVersion),
                    static_cast<int>(version.dwBuildNumber), static_cast<int>(version.dwPlatformId));
            return ZULERROR_NO_ERROR;
        }
        std::wstring defaultLog, defaultDump, registryLog, registryDump;
        GetDefaultWatsonPaths(defaultLog, defaultDump);
        GetRegistryWatsonPaths(registryLog, registryDump);
        // The default path is taken when it exists; the registry's only when it is a file.
        const auto pick = [this](const std::wstring& first, const std::wstring& second, const char* missing) {
            std::error_code error;
            if (!first.empty() && std::filesystem::exists(first, error))
                m_vecCollectFiles.push_back(first);
            else if (!second.empty() && std::filesystem::exists(second, error) &&
                     !std::filesystem::is_directory(second, error))
                m_vecCollectFiles.push_back(second);
            else
                ZUL_LOG(3, "%s", missing);
        };
        pick(defaultLog, registryLog, "Not found Watson log file.");
        pick(defaultDump, registryDump, "Not found Watson dmp file.");
        return ZULERROR_NO_ERROR;
    } catch (...) {
        return ZULERROR_SYSTEM;
    }
}
