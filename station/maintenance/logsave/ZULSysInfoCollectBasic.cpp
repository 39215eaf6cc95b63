#include "common/ZULLog.h"
#include "station/maintenance/logsave/ZULLogSaveUtility.h"
#include "station/maintenance/logsave/ZULSysInfoCollect.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

int CZULSysInfoCollectBasic::GenerateCollectFilePath(std::wstring& out_strPath)
{
    wchar_t folder[kZULPathBufferSize] = {};
    const int result = ZULUtilGetSystemTempDir(folder);
    if (result != ZULERROR_NO_ERROR) return result;
    out_strPath = std::wstring(folder) + L"ZUL_SysInfo.txt";
    return ZULERROR_NO_ERROR;
}

int CZULSysInfoCollectBasic::ExecuteCollect()
{
    try {
        std::wstring path;
        const int result = GenerateCollectFilePath(path);
        if (result != ZULERROR_NO_ERROR) return result;
        if (path.empty()) {
            ZUL_LOG(1, "GenerateCollectFilePath() Path Empty.");
            return ZULERROR_NO_ERROR;
        }
        std::error_code error;
        if (std::filesystem::exists(path, error)) DeleteCollectFile(path);
        ExecuteCollectSystemInfo(path);
        ExecuteCollectTaskList(path);
        ExecuteCollectDriveInfo(path);
        if (std::filesystem::exists(path, error)) m_vecCollectFiles.push_back(path);
        return ZULERROR_NO_ERROR;
    } catch (int code) {
        return code;
    } catch (...) {
        return ZULERROR_SYSTEM;
    }
}

int CZULSysInfoCollectBasic::ExecuteCollectSystemInfo(const std::wstring& in_strPath)
{
    if (in_strPath.empty()) return ZULERROR_PARAMETER;
    const std::wstring command = ZULSystemInfoCommand(in_strPath);
    ZUL_LOG_W(3, L"[%s]", command.c_str());
    return ZULUtilExecuteCommand(command.c_str());
}

int CZULSysInfoCollectBasic::ExecuteCollectTaskList(const std::wstring& in_strPath)
{
    if (in_strPath.empty()) return ZULERROR_PARAMETER;
    const std::wstring command = ZULTaskListCommand(in_strPath);
    ZUL_LOG_W(3, L"[%s]", command.c_str());
    return ZULUtilExecuteCommand(command.c_str());
}

int CZULSysInfoCollectBasic::ExecuteCollectDriveInfo(const std::wstring& in_strPath)
{
    try {
        ZULUtilExecuteCommand(
            ZULAppendLineCommand(L"Drive Information ==============================================", in_strPath).c_str());
        const DWORD drives = GetLogicalDrives();
        for (int bit = 0; bit < 26; ++bit) {
            if ((drives & (1u << bit)) == 0) continue;
            const wchar_t letter = static_cast<wchar_t>(L'A' + bit);
            const wchar_t root[] = {letter, L':', L'\\', L'\0'};
            ULARGE_INTEGER available{}, total{}, totalFree{};
            if (!GetDiskFreeSpaceExW(root, &available, &total, &totalFree)) {
                // A drive without a medium gives a line of zeros.
                available.QuadPart = total.QuadPart = totalFree.QuadPart = 0;
            }
            const UINT type = GetDriveTypeW(root);
            wchar_t fileSystem[kZULPathBufferSize] = {};
            if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, fileSystem, kZULPathBufferSize))
                fileSystem[0] = L'\0';
            const std::wstring line =
                ZULDriveInfoLine(letter, type, fileSystem, available.QuadPart, totalFree.QuadPart, total.QuadPart);
            ZULUtilExecuteCommand(ZULAppendLineCommand(line, in_strPath).c_str());
        }
        return ZULERROR_NO_ERROR;
    } catch (...) {
        return ZULERROR_SYSTEM;
    }
}
