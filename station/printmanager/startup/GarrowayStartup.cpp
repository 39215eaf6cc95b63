/*
 * Prepares the hot folder, looks for another running print manager and passes a printer name on to
 * it. CheckHotFolder also accepts a hot folder that does not exist yet, so it can run before
 * CreateHotFolder. CleanHotFolder, FindJobFolders and the marker class walk folders through List
 * and leave the choice of names to GarrowayRules.h. Two things outlast a call: the marker file,
 * which stays until it is deleted, and the mutex handle, which lives as long as its
 * CSingleInstance.
 */
#include "station/printmanager/startup/GarrowayStartup.h"

#include "platform/clock.h"
#include "platform/handles.h"
#include "common/ZULLog.h"
#include "station/stationutil/ZULAccessRightsUtil.h"
#include "station/stationutil/ZULFolderUtil.h"

#include <algorithm>

namespace garroway {

namespace {

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set, so without the first
    // test it would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFile(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

struct Entry {
    std::wstring name;
    DWORD attributes = 0;
    FILETIME created{};
};

// The listing is complete before it is returned, so a caller may delete entries while walking it.
// A folder that cannot be listed looks the same as an empty one.
std::vector<Entry> List(const std::wstring& folder)
{
    std::vector<Entry> entries;
    WIN32_FIND_DATAW data{};
    kv::platform::UniqueFind find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) return entries;
    do {
        if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0) continue;
        entries.push_back({data.cFileName, data.dwFileAttributes, data.ftCreationTime});
    } while (::FindNextFileW(find.get(), &data));
    return entries;
}

}  // namespace

bool CheckFolderAccess(const std::wstring& folder)
{
    if (folder.empty()) return false;
    wchar_t temporary[MAX_PATH + 16] = {};
    // With 0 as its number GetTempFileNameW creates an empty, uniquely named file, which is then
    // reopened for writing; both steps must succeed.
    if (::GetTempFileNameW(folder.c_str(), L"ZUL_", 0, temporary) == 0) return false;
    kv::platform::UniqueHandle file(::CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        ZUL_LOG_W(2, L"Can't access to Hot Foler. [%s]", folder.c_str());
        ::DeleteFileW(temporary);  // the empty file GetTempFileNameW made
        return false;
    }
    // The file was opened without sharing, so its handle must be closed before DeleteFileW can
    // remove it.
    file.reset();
    ::DeleteFileW(temporary);
    return true;
}

bool CheckHotFolder(const std::wstring& hotFolder)
{
    bool ok = IsFolder(hotFolder) ? CheckFolderAccess(hotFolder) : CheckFolderAccess(RemoveModelSubfolder(hotFolder));
    const std::wstring spool = hotFolder + L"\\" + std::wstring(L"spool");
    // A missing spool or temp folder does not fail the check, as CreateHotFolder can still make
    // it.
    if (ok && IsFolder(spool)) {
        ok = CheckFolderAccess(spool);
        const std::wstring temp = spool + L"\\temp";
        if (ok && IsFolder(temp)) ok = CheckFolderAccess(temp);
    }
    return ok;
}

// CreateDirectoryW fails for folders already there, which is ignored, so the call can be repeated.
// Rights are set only when the hot folder was missing. The spool path is returned even if a folder
// could not be made.
std::wstring CreateHotFolder(const std::wstring& hotFolder)
{
    if (!IsFolder(hotFolder)) {
        ::CreateDirectoryW(hotFolder.c_str(), nullptr);
        // Everyone may read, write and delete there, not change its rights.
        if (!AddAccessRights(true, hotFolder.c_str(), ZULAccountEveryone, ZULAccessMaskHotFolder))
            ZUL_LOG_W(1, L"AddAccessRights [%s]", hotFolder.c_str());
    }
    const std::wstring spool = hotFolder + L"\\" + std::wstring(L"spool");
    ::CreateDirectoryW(spool.c_str(), nullptr);
    ::CreateDirectoryW((spool + L"\\temp").c_str(), nullptr);
    return spool;
}

int CleanHotFolder(const std::wstring& hotFolder, bool keepFiles)
{
    int removed = 0;
    const std::wstring temp = hotFolder + L"\\temp";
    for (const Entry& entry : List(temp)) {
        // A link shows as a reparse point (not always as a folder too).
        const bool link = (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !link) || !IsWorkFolderName(entry.name)) continue;
        const std::wstring path = temp + L"\\" + entry.name;
        // Counted before the attempt, so folders only logged under keepFiles and folders whose
        // removal failed are included.
        ++removed;
        if (keepFiles) {
            ZUL_LOG_W(3, L"DelFolder(Debug) [%s]", path.c_str());
        } else if (link) {
            // A link: removed as a link, what it points to is never entered.
            if (!::RemoveDirectoryW(path.c_str()) && !::DeleteFileW(path.c_str()))
                ZUL_LOG_W(1, L"RemoveDirectory [%s] (%d)", path.c_str(), ::GetLastError());
        } else if (!DeleteFolder(path.c_str(), false)) {
            ZUL_LOG_W(1, L"DeleteFolder [%s]", path.c_str());
        }
    }
    return removed;
}

std::vector<FoundJobFolder> FindJobFolders(const std::wstring& spoolFolder)
{
    std::vector<std::pair<FILETIME, FoundJobFolder>> found;
    for (const Entry& entry : List(spoolFolder)) {
        if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
            !IsJobFolderName(entry.name))
            continue;
        const std::wstring path = spoolFolder + L"\\" + entry.name;
        // Either form of the job file is enough; a folder with neither is left out.
        if (!IsFile(path + L"\\job.dat") && !IsFile(path + L"\\job.datRN")) continue;
        found.push_back({entry.created, {entry.name, path, IsFile(path + L"\\jobend.dat")}});
    }
    // Folders with equal creation times keep the order of the listing.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return ::CompareFileTime(&a.first, &b.first) < 0; });
    std::vector<FoundJobFolder> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

// The first successful reading ends the loop. If all 180 fail, the caller has been blocked for at
// least three minutes, as the last failure is followed by a sleep too.
bool ReadPrinterList(const wchar_t* driverEx, std::vector<ZULQueueLinkInfo>& queues)
{
    for (int retry = 0; retry < kPrinterListTries; ++retry) {
        if (ZULGetPrinterList(driverEx, queues)) return true;
        kv::platform::CurrentClock().SleepMs(kPrinterListRetryMs);
        ZUL_LOG(1, "ZULGetPrinterList() Retry(%d)", retry);
    }
    queues.clear();
    return false;
}

// Any step that fails counts as not alive, and MakeExclusionFile then treats the marker as stale.
bool IsProcessAlive(DWORD processId, const std::wstring& moduleName)
{
    kv::platform::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return false;
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, so the exit code is
    // tested as well.
    if (!::GetExitCodeProcess(process.get(), &code) || code != STILL_ACTIVE) return false;
    wchar_t image[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    if (!::QueryFullProcessImageNameW(process.get(), 0, image, &size)) return false;
    // Windows reuses process ids, so an old marker's number may now belong to another program; the
    // executable's file name tells them apart.
    return SameTextNoCase(FileNameOf(image), moduleName);
}

CGarrowayMarker::CGarrowayMarker(std::wstring markerFolder, std::wstring moduleName, DWORD processId)
    : m_folder(std::move(markerFolder)), m_module(std::move(moduleName)), m_processId(processId)
{
    // Both paths are built by plain appending and rely on this final backslash; MakeExclusionFile
    // cuts it off again to list the folder.
    if (!m_folder.empty() && m_folder.back() != L'\\') m_folder.push_back(L'\\');
    m_marker = m_folder + MarkerFileName(processId);
    m_endSession = m_folder + kEndSessionName;
}

bool CGarrowayMarker::MakeExclusionFile()
{
    // Every marker counts: one of another live print manager is enough to refuse.
    for (const Entry& entry : List(m_folder.substr(0, m_folder.size() - 1))) {
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const auto id = MarkerProcessId(entry.name);
        if (!id) continue;
        const std::wstring path = m_folder + entry.name;
        // A marker with this process's own id is no rival but a leftover, so it is deleted and
        // made afresh below.
        if (*id != m_processId && IsProcessAlive(*id, m_module)) {
            ZUL_LOG(1, "Exist other process (%d)", static_cast<int>(*id));
            return false;
        }
        ZUL_LOG_W(3, L"Delete File [%s]", path.c_str());
        if (!::DeleteFileW(path.c_str())) ZUL_LOG_W(1, L"DeleteFile [%s] (%d)", path.c_str(), ::GetLastError());
    }
    // The file's existence is the marker and its content stays empty. The handle closes on return,
    // and the file remains until it is deleted.
    kv::platform::UniqueHandle file(
        ::CreateFileW(m_marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        ZUL_LOG_W(1, L"Create File [%s] (%d)", m_marker.c_str(), ::GetLastError());
        return false;
    }
    return true;
}

void CGarrowayMarker::DeleteExclusionFile()
{
    ZUL_LOG_W(3, L"DeleteFile [%s]", m_marker.c_str());
    if (!::DeleteFileW(m_marker.c_str())) ZUL_LOG_W(1, L"DeleteFile [%s] (%d)", m_marker.c_str(), ::GetLastError());
}

void CGarrowayMarker::CreateEndSessionFile()
{
    kv::platform::UniqueHandle file(
        ::CreateFileW(m_endSession.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ZUL_LOG(1, "Create File (%d)", static_cast<int>(::GetLastError()));
}

CSingleInstance::~CSingleInstance() = default;

bool CSingleInstance::IsExecuted()
{
    m_mutex.reset();  // our own earlier handle must not make the name exist
    // Created without ownership: what counts is that the name exists, which it does while some
    // process has a handle open. Keep this object for as long as the process should be seen as
    // running.
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, m_name.c_str());
    // Read at once, because storing the handle or logging may change the last error.
    const DWORD error = ::GetLastError();
    m_mutex.reset(mutex);
    ZUL_LOG(3, "CreateMutexW() m_hLocalMutex=0x%x, (%d)", static_cast<unsigned>(reinterpret_cast<uintptr_t>(mutex)),
            static_cast<int>(error));
    // Access denied means the name exists but may not be opened. Any other failure is answered as
    // if nobody else were running.
    if (mutex == nullptr) return error == ERROR_ACCESS_DENIED;
    return error == ERROR_ALREADY_EXISTS;
}

bool HandOverPrinter(const std::wstring& settingsFile, const std::wstring& printerName, const wchar_t* windowClass,
                     const wchar_t* mutexName)
{
    if (settingsFile.empty()) return false;
    ZUL_LOG_W(3, L"%s", printerName.c_str());
    // The request for ownership takes effect only if this call creates the mutex; for an existing
    // one it has to be waited for.
    kv::platform::UniqueHandle mutex(::CreateMutexW(nullptr, TRUE, mutexName));
    bool owned = mutex && ::GetLastError() != ERROR_ALREADY_EXISTS;
    if (mutex && !owned) {
        const DWORD waited = kv::platform::WaitForObject(mutex.get(), kHandOverWaitMs);
        // An abandoned mutex passes to the waiter too. After a time-out the hand-over goes on
        // without ownership, and the mutex is not released below.
        owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ::WritePrivateProfileStringW(kConfigSection, kKeyDispPrinter, printerName.c_str(), settingsFile.c_str());
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, settingsFile.c_str());
    // The printer name is in the file before the message goes out. SendMessageW returns only after
    // the window has handled the message, so an owned mutex is held until then.
    const HWND window = ::FindWindowW(windowClass, nullptr);
    if (window) {
        ::SendMessageW(window, kMessageShowPrinter, 0, 0);
    } else {
        ZUL_LOG_W(1, L"Not Found. [%s]", windowClass);
    }
    // Released, so a waiting hand-over goes on at once.
    if (owned) ::ReleaseMutex(mutex.get());
    return window != nullptr;
}

LocaleInfo GetOSLocalizeInfo()
{
    LocaleInfo info;
    // Room for two characters and the terminating null. When a call fails, as it does for a longer
    // value, the default from LocaleInfo stays.
    wchar_t text[3] = {};
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ILDATE, text, 3) > 0) info.dateOrder = _wtoi(text);
    else ZUL_LOG(3, "GetLocaleInfo Error :  LOCALE_ILDATE (%d)", static_cast<int>(::GetLastError()));
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 3) > 0) info.measurement = _wtoi(text);
    else ZUL_LOG(3, "GetLocaleInfo Error :  LOCALE_IMEASURE (%d)", static_cast<int>(::GetLastError()));
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 3) > 0 && text[0] != L'\0') info.decimal = text[0];
    else ZUL_LOG(3, "GetLocaleInfo Error :  LOCALE_SDECIMAL (%d)", static_cast<int>(::GetLastError()));
    return info;
}

}  // namespace garroway
