#include "station/maintenance/logsave/ZULSysInfoCollect.h"

#include "common/ZULLog.h"
#include "station/maintenance/logsave/ZULLogSaveUtility.h"

#include <filesystem>
#include <system_error>

CZULSysInfoCollect::~CZULSysInfoCollect() { m_vecCollectFiles.clear(); }

int CZULSysInfoCollect::GetCollectFiles(std::vector<std::wstring>& io_vecFiles)
{
    try {
        for (const std::wstring& path : m_vecCollectFiles)
            if (!path.empty()) io_vecFiles.push_back(path);
    } catch (...) {
        ZUL_LOG(1, "GetCollectFiles bail");
    }
    return ZULERROR_NO_ERROR;
}

int CZULSysInfoCollect::DeleteCollectFiles()
{
    try {
        if (IsDeleteCollectFile())
            for (const std::wstring& path : m_vecCollectFiles) DeleteCollectFile(path);
        m_vecCollectFiles.clear();
    } catch (...) {
        ZUL_LOG(1, "DeleteCollectFiles bail");
    }
    return ZULERROR_NO_ERROR;
}

int CZULSysInfoCollect::DeleteCollectFile(const std::wstring& in_strPath)
{
    try {
        std::error_code error;
        if (!in_strPath.empty() && !std::filesystem::is_directory(in_strPath, error))
            ZULUtilRemoveTemporaryFile(in_strPath.c_str());
        return ZULERROR_NO_ERROR;
    } catch (...) {
        return ZULERROR_SYSTEM;
    }
}
