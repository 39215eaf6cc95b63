#include "station/stationutil/ZULFolderUtil.h"

#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "platform/handles.h"

#define STRSAFE_NO_DEPRECATE
#include <strsafe.h>

namespace {

const char kDeleteFiles[] = "DeleteFiles";
const char kDeleteFolder[] = "DeleteFolder";
const wchar_t kSubfolder[] = L"_" ZULModelName L"_";

}  // namespace

std::wstring& TrimTrailingSeparators(std::wstring& path) {
    size_t end = path.find_last_not_of(L'\\');
    path.erase(end == std::wstring::npos ? 0 : end + 1);
    return path;
}

BOOL DeleteFiles(const wchar_t* folderPath, bool dryRun) {
    std::wstring folder(folderPath ? folderPath : L"");
    TrimTrailingSeparators(folder);
    WIN32_FIND_DATAW entry{};
    kv::platform::UniqueFind find(::FindFirstFileW((folder + L"\\*.*").c_str(), &entry));
    if (!find) return FALSE;
    BOOL result = TRUE;
    do {
        if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
        std::wstring path = folder + L"\\" + entry.cFileName;
        bool directory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (directory && link) {
            // A junction or a directory link: remove the link, never what lies behind it.
            if (dryRun) {
                ZULLogMessageW(3, __FILE__, __LINE__, kDeleteFiles, L"DelLink(Debug) [%s]", path.c_str());
            } else if (::RemoveDirectoryW(path.c_str())) {
                ZULLogMessageW(3, __FILE__, __LINE__, kDeleteFiles, L"DelLink [%s]", path.c_str());
            } else {
                ZULLogMessageW(1, __FILE__, __LINE__, kDeleteFiles, L"RemoveDirectory [%s] (%d)", path.c_str(),
                               static_cast<int>(::GetLastError()));
                result = FALSE;
            }
        } else if (directory) {
            if (!DeleteFolder(path.c_str(), dryRun)) result = FALSE;
        } else if (dryRun) {
            ZULLogMessageW(3, __FILE__, __LINE__, kDeleteFiles, L"DelFile(Debug) [%s]", path.c_str());
        } else {
            if (!::DeleteFileW(path.c_str())) result = FALSE;
            ZULLogMessageW(3, __FILE__, __LINE__, kDeleteFiles, L"DelFile [%s]", path.c_str());
        }
    } while (::FindNextFileW(find.get(), &entry));
    return dryRun ? TRUE : result;
}

BOOL DeleteFolder(const wchar_t* folderPath, bool dryRun) {
    std::wstring folder(folderPath ? folderPath : L"");
    DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return TRUE;
    BOOL result = TRUE;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // The folder itself is a link: remove the link only.
        if (dryRun) {
            ZULLogMessageW(3, __FILE__, __LINE__, kDeleteFolder, L"DelLink(Debug) [%s]", folder.c_str());
            return TRUE;
        }
        result = ::RemoveDirectoryW(folder.c_str());
        ZULLogMessageW(result ? 3 : 1, __FILE__, __LINE__, kDeleteFolder, L"DelLink [%s] (%d)", folder.c_str(),
                       result ? 0 : static_cast<int>(::GetLastError()));
        return result;
    }
    result = DeleteFiles(folder.c_str(), dryRun);
    if (dryRun) {
        ZULLogMessageW(3, __FILE__, __LINE__, kDeleteFolder, L"DelDir(debug) [%s]", folder.c_str());
        return TRUE;
    }
    if (!::RemoveDirectoryW(folder.c_str())) {
        ZULLogMessageW(1, __FILE__, __LINE__, kDeleteFolder, L"RemoveDirectory [%s] (%d)", folder.c_str(),
                       static_cast<int>(::GetLastError()));
        result = FALSE;
    }
    ZULLogMessageW(3, __FILE__, __LINE__, kDeleteFolder, L"DelDir [%s]", folder.c_str());
    return result;
}

HRESULT AppendModelSubfolder(wchar_t* folder) {
    HRESULT hr = S_OK;
    size_t length = 0;
    if (FAILED(::StringCchLengthW(folder, MAX_PATH, &length))) return STRSAFE_E_INVALID_PARAMETER;
    if (length == 0 || folder[length - 1] != L'\\') {
        hr = ::StringCchCatW(folder, MAX_PATH, L"\\");
    }
    hr = ::StringCchCatW(folder, MAX_PATH, kSubfolder);
    return hr;
}

std::wstring RemoveModelSubfolder(const std::wstring& folderPath) {
    std::wstring folder(folderPath);
    TrimTrailingSeparators(folder);
    const std::wstring tail = std::wstring(L"\\") + kSubfolder;
    if (folder.size() >= tail.size() && folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0) {
        folder.erase(folder.size() - tail.size());
    }
    return folder;
}
