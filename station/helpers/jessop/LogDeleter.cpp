#include "station/helpers/jessop/LogDeleter.h"

#include "station/afx/afxwin.h"
#include "platform/handles.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "station/helpers/jessop/LogPruning.h"

#include <sddl.h>
#include <windows.h>

#include <ctime>
#include <new>
#include <vector>

const wchar_t kJessopMutexName[] = L"Local\\995F0E86-9C9C-4B93-B287-619D14560385_KV470_ZULDELETELOG";

namespace {

constexpr wchar_t kDataSection[] = L"Data";
constexpr int kArchitecture = sizeof(void*) == 8 ? ZULArch_x64 : ZULArch_x86;

std::wstring WithBackslash(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

std::wstring LocalTimeText(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_s(&local, &t) != 0) return L"";
    wchar_t text[32] = {};
    std::wcsftime(text, 32, L"%Y/%m/%d %H:%M:%S", &local);
    return text;
}

// Seconds since 1970 of a file time.
int64_t Seconds(const FILETIME& time) {
    const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<int64_t>(ticks / 10000000u) - 11644473600LL;
}

std::wstring ModulePath(int id) {
    wchar_t path[1024] = {};
    if (ZULUtilGetModulePath(id, kArchitecture, ZULModuleKind_Data, 1, path) != ZULERROR_NO_ERROR) return L"";
    return path;
}

void LogResult(int result) {
    switch (result) {
    case kJessopDone: break;
    case kJessopBadSetting: ZUL_LOG(1, "Error:The mistake is found in the setting of the parameter."); break;
    case kJessopDeleteFailed: ZUL_LOG(1, "Error:It failed in the deletion of the file."); break;
    case kJessopNoLogFile: ZUL_LOG(1, "Warning:The log file doesn't exist."); break;
    case kJessopNoFramework: ZUL_LOG(0, "FatalError:MFC was not able to be initialized."); break;
    case kJessopUnexpected: ZUL_LOG(0, "FatalError:The error not anticipated occurred."); break;
    default: break;
    }
}

}  // namespace

void ArchiveAndDelete(const std::wstring& loggerData, const std::wstring& logFolder, bool rename,
                      const wchar_t* sourceKey, const wchar_t* archiveKey, CZULDataArchiver& archiver) {
    wchar_t source[260] = {}, archive[260] = {};
    ::GetPrivateProfileStringW(kDataSection, sourceKey, L"", source, 260, loggerData.c_str());
    ::GetPrivateProfileStringW(kDataSection, archiveKey, L"", archive, 260, loggerData.c_str());
    if (source[0] == L'\0') return;
    if (archive[0] == L'\0') {
        ZUL_LOG_W(2, L"ArchiveFile Error. SrcFile[%s]", source);
        return;
    }
    // The names come from a file other programs write: only plain names inside the log folder.
    if (!IsPlainLogFileName(source) || !IsPlainLogFileName(archive)) {
        ZUL_LOG_W(1, L"Refused file name. ArchiveFile[%s] SrcFile[%s]", archive, source);
        return;
    }
    const std::wstring folder = WithBackslash(logFolder);
    const std::wstring archivePath = folder + archive, sourcePath = folder + source;
    const int result = archiver.Compress(archivePath, sourcePath);
    if (result != 0) {
        // The keys and files stay as they are: the next run tries again.
        ZUL_LOG_W(1, L"Archive Error. Result[%d] ArchivePath[%s] SrcPath[%s]", result, archivePath.c_str(), sourcePath.c_str());
        return;
    }
    ::WritePrivateProfileStringW(kDataSection, sourceKey, L"", loggerData.c_str());
    bool done = ::DeleteFileW(sourcePath.c_str()) != FALSE;
    if (done && rename) done = ::MoveFileW(archivePath.c_str(), sourcePath.c_str()) != FALSE;
    if (!done)
        ZUL_LOG_W(1, L"Remove or Rename Error. Result[%d] ArchivePath[%s] SrcPath[%s]", 0, archivePath.c_str(), sourcePath.c_str());
}

int DeleteLogFile(const std::wstring& pattern, const std::wstring& logFolder, int maxCount, int maxMegabytes,
                  CZULDataArchiver& archiver) {
    try {
        const std::wstring loggerData = ModulePath(ZULDataID_LoggerData);
        if (loggerData.empty()) {
            ZUL_LOG(1, "Faild to get the path of ZULLogger.dat");
            return kJessopNoLoggerData;
        }
        ArchiveAndDelete(loggerData, logFolder, false, L"PermanentFile", L"ArchiveFile", archiver);
        ArchiveAndDelete(loggerData, logFolder, true, L"DailyFile", L"ArchiveFileDaily", archiver);
        ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, loggerData.c_str());

        std::vector<LogFileEntry> files;
        const std::wstring folder = WithBackslash(logFolder);
        WIN32_FIND_DATAW found{};
        kv::platform::UniqueFind search(::FindFirstFileW((folder + pattern).c_str(), &found));
        if (search) {
            do {
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
                LogFileEntry entry;
                entry.time = Seconds(found.ftLastWriteTime);
                entry.path = folder + found.cFileName;
                entry.size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
                files.push_back(entry);
            } while (::FindNextFileW(search.get(), &found));
        }
        if (files.empty()) return kJessopNoLogFile;
        ZUL_LOG(5, "File count check start. Max=%dfiles", maxCount);
        SortLogFilesByAge(files);
        for (const auto& f : files) {
            const std::wstring name = f.path.substr(f.path.find_last_of(L'\\') + 1);
            ZUL_LOG_W(5, L"FileName=\"%s\" DateModified=\"%s\"", name.c_str(), LocalTimeText(f.time).c_str());
        }
        const LogPruningPlan plan = PlanLogPruning(
            files, maxCount, maxMegabytes,
            [](int count, uint64_t total) { ZUL_LOG(5, "FileCount=%d TotalSize=%lld", count, static_cast<long long>(total)); },
            [](uint64_t total, uint64_t max) {
                ZUL_LOG(5, "Exceed the max. Total=%lld Max=%lld", static_cast<long long>(total), static_cast<long long>(max));
            });
        ZUL_LOG(5, "File count check end. DeleteFile=%d", static_cast<int>(plan.byCount));
        ZUL_LOG(5, "File size check start. Max=%lldbyts", static_cast<long long>(plan.maxBytes));
        ZUL_LOG(5, "File size check end. DeleteFile=%d", static_cast<int>(plan.bySize));
        ZUL_LOG(5, "AllLogFileCount=%d DeleteLogFileCount=%d", static_cast<int>(files.size()), static_cast<int>(plan.ToDelete()));
        int result = kJessopDone;
        for (size_t i = 0; i < plan.ToDelete(); ++i) {
            if (::DeleteFileW(files[i].path.c_str())) {
                ZUL_LOG_W(3, L"Delete file \"%s\"", files[i].path.c_str());
            } else {
                ZUL_LOG_W(1, L"Failed to delete file \"%s\"", files[i].path.c_str());
                result = kJessopDeleteFailed;
            }
        }
        return result;
    } catch (const std::bad_alloc&) {
        ZUL_LOG(0, "bad_alloc");
        return kJessopUnexpected;
    } catch (...) {
        ZUL_LOG(0, "Unknown exception was caught");
        return kJessopUnexpected;
    }
}

int RunLogDeleter(const std::wstring& settingsFile) {
    // Every account may wait on and release the mutex; only the system and administrators may
    // change it (the common library's access list for named objects).
    kv::platform::UniqueLocal descriptor;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, FALSE};
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100001;;;WD)(A;;GA;;;SY)(A;;GA;;;BA)",
                                                               SDDL_REVISION_1, descriptor.put(), nullptr))
        attributes.lpSecurityDescriptor = descriptor.get();
    kv::platform::UniqueHandle mutex(::CreateMutexW(&attributes, FALSE, kJessopMutexName));
    int result = kJessopDone;
    if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS) {
        mutex.reset();
        result = kJessopUnexpected;
    } else if (!AfxWinInit(::GetModuleHandleW(nullptr), nullptr, ::GetCommandLineW(), 0)) {
        result = kJessopNoFramework;
    } else {
        const std::wstring logFolder = ModulePath(ZULDataID_Log);
        const int maxCount = static_cast<int>(::GetPrivateProfileIntW(L"LOG", L"MAX_NUM_OF_LOG_FILE", 365, settingsFile.c_str()));
        const int maxSize = static_cast<int>(::GetPrivateProfileIntW(L"LOG", L"MAX_SIZE_OF_LOG_DIR", 2000, settingsFile.c_str()));
        ZUL_LOG(3, "DeleteLog MaxCount=%d, MaxSize=%d", maxCount, maxSize);
        const DWORD attributesOfFolder = logFolder.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(logFolder.c_str());
        if (maxCount < 1 || maxCount > 500) {
            ZUL_LOG(1, "DeleteLog out of range : maxfile %d", maxCount);
            result = kJessopBadSetting;
        } else if (maxSize < 10 || maxSize > 5000) {
            ZUL_LOG(1, "DeleteLog out of range : maxsize %d", maxSize);
            result = kJessopBadSetting;
        } else if (attributesOfFolder == INVALID_FILE_ATTRIBUTES || !(attributesOfFolder & FILE_ATTRIBUTE_DIRECTORY)) {
            ZUL_LOG_W(1, L"DeleteLog directory not found %s", logFolder.c_str());
            result = kJessopBadSetting;
        } else {
            CZULDataArchiver archiver;
            result = DeleteLogFile(L"*.log", logFolder, maxCount, maxSize, archiver);
        }
    }
    LogResult(result);
    return result;
}
