#include "driver/ui/system/FilePathCache.h"

#include <string>

#include "driver/ui/common/DrvLog.h"

namespace kv::driversystem {

namespace {

// Log lines of the list (level 3 information, level 1 a failed check with its function).
void Log(int level, const char* function, const std::wstring& message) { KV_DRV_LOG_W(level, function, message.c_str()); }

std::wstring W(const PathText& t) { return std::wstring(t.begin(), t.end()); }

std::wstring KeyText(const PathText& name, std::int32_t media, std::int32_t range) {
    return L"FriendlyName=" + W(name) + L", BaseMediaID=" + std::to_wstring(media) + L", RangeIndex=" + std::to_wstring(range);
}

// A failed check: its text at level 1, then the function's line with an empty message.
int Abort(bool& abort, const char* check, const char* function) {
    KV_DRV_LOG_CHECK(check, 0);
    Log(1, function, L"");
    abort = true;
    return 0;
}

}  // namespace

#ifdef _WIN32
CZULCriticalSection::CZULCriticalSection() { InitializeCriticalSection(&m_section); }
CZULCriticalSection::~CZULCriticalSection() { DeleteCriticalSection(&m_section); }
void CZULCriticalSection::Enter() { EnterCriticalSection(&m_section); }
void CZULCriticalSection::Leave() { LeaveCriticalSection(&m_section); }
#else
CZULCriticalSection::CZULCriticalSection() = default;
CZULCriticalSection::~CZULCriticalSection() = default;
void CZULCriticalSection::Enter() { m_section.lock(); }
void CZULCriticalSection::Leave() { m_section.unlock(); }
#endif

PathCacheEntry* FilePathCache::Find(const PathText& name, std::int32_t media, std::int32_t range) {
    for (PathCacheEntry& e : m_entries)
        if (e.friendlyName == name && e.mediaId == media && e.rangeIndex == range) return &e;
    return nullptr;
}

std::vector<PathCacheEntry> FilePathCache::Entries() {
    CZULScopedLock lock(&m_lock);
    return m_entries;
}

int FilePathCache::UpdateBRSFilePath(IPathLibrary* library, const PathText& name, std::int32_t media, std::int32_t range,
                                     bool& existExpand, bool& abort, PathText& compressed, PathText& expanded) {
    constexpr const char* kFunction = "CVESKParam::UpdateBRSFilePath";
    existExpand = false;
    abort = false;
    bool found = false, valid = false;
    {
        CZULScopedLock lock(&m_lock);
        if (const PathCacheEntry* e = Find(name, media, range)) {
            found = true;
            valid = e->brsValid != 0;
            compressed = e->compressedPath;
            expanded = e->expandedPath;
        }
    }
    // The log lines are made and written outside the lock, which the other threads wait on.
    if (found)
        Log(3, kFunction, L"Return BRS path in list : CompressedPath=" + W(compressed) + L",ExpandedPath=" + W(expanded));
    if (found && valid) {
        Log(3, kFunction, L"Skip getting brs path. Valid=1");
        return 0;
    }
    Log(3, kFunction, L"Get brs path. " + KeyText(name, media, range));
    if (!library) return Abort(abort, "hModule != NULL", "GetBRSFile");
    PathText newCompressed, newExpanded;
    bool exist = false;
    if (library->GetBRSFile(name, media, range, newCompressed, newExpanded, exist) != 0)
        return Abort(abort, "nRetGetBRS == ZULERROR_NO_ERROR", "GetBRSFile");
    bool overwritten = false;
    {
        CZULScopedLock lock(&m_lock);
        PathCacheEntry* e = Find(name, media, range);
        if (e) {
            overwritten = true;
        } else {
            m_entries.push_back({name, media, range});
            e = &m_entries.back();
        }
        e->compressedPath = newCompressed;
        e->expandedPath = newExpanded;
        e->brsValid = 1;
    }
    if (overwritten) Log(3, kFunction, L"Overwrite BRS path.");
    compressed = newCompressed;
    expanded = newExpanded;
    existExpand = exist;
    Log(3, kFunction, L"CompressPath=" + W(compressed) + L", ExpandPath=" + W(expanded));
    return 1;
}

int FilePathCache::UpdateColorBasePath(IPathLibrary* library, const PathText& name, std::int32_t media, std::int32_t range,
                                       bool& abort, PathText& path) {
    constexpr const char* kFunction = "CVESKParam::UpdateColorBasePath";
    abort = false;
    bool found = false, valid = false;
    {
        CZULScopedLock lock(&m_lock);
        if (const PathCacheEntry* e = Find(name, media, range)) {
            found = true;
            valid = e->cbValid != 0;
            path = e->colorBasePath;
        }
    }
    if (found && valid) {
        Log(3, kFunction, L"Skip getting color base path. Valid=1");
        return 0;
    }
    Log(3, kFunction, L"Get color base path. " + KeyText(name, media, range));
    if (!library) return Abort(abort, "hModule != NULL", "GetColorBaseFile");
    PathText fetched;
    if (library->GetColorBaseFile(name, media, range, fetched) != 0)
        return Abort(abort, "nRetGetColorBase == ZULERROR_NO_ERROR", "GetColorBaseFile");
    bool overwritten = false;
    {
        CZULScopedLock lock(&m_lock);
        PathCacheEntry* e = Find(name, media, range);
        if (e) {
            overwritten = true;
        } else {
            m_entries.push_back({name, media, range});
            e = &m_entries.back();
        }
        e->colorBasePath = fetched;
        e->cbValid = 1;
    }
    if (overwritten) Log(3, kFunction, L"Overwrite CB path.");
    path = fetched;
    Log(3, kFunction, L"CBPath=" + W(path));
    return 1;
}

int FilePathCache::UpdateGrayAdjustmentPath(IPathLibrary* library, const PathText& name, std::int32_t media,
                                            std::int32_t range, bool& abort, PathText& module, PathText& file) {
    constexpr const char* kFunction = "CVESKParam::UpdateGrayAdjustmentPath";
    abort = false;
    bool found = false, valid = false;
    {
        CZULScopedLock lock(&m_lock);
        if (const PathCacheEntry* e = Find(name, media, range)) {
            found = true;
            valid = e->gaValid != 0;
            module = e->modulePath;
            file = e->adjustFilePath;
        }
    }
    if (found && valid) {
        Log(3, kFunction, L"Skip getting gray adjustment file path. Valid=1");
        return 0;
    }
    Log(3, kFunction, L"Get gray adjustment file path. " + KeyText(name, media, range));
    if (!library) return Abort(abort, "hModule != NULL", "GetGrayAdjustFilePath");
    PathText newModule, newFile;
    if (library->GetGrayAdjustFilePath(name, media, range, newModule, newFile) != 0)
        return Abort(abort, "nRetGrayAdjust == ZULERROR_NO_ERROR", "GetGrayAdjustFilePath");
    bool overwritten = false;
    {
        CZULScopedLock lock(&m_lock);
        PathCacheEntry* e = Find(name, media, range);
        if (e) {
            overwritten = true;
        } else {
            m_entries.push_back({name, media, range});
            e = &m_entries.back();
        }
        e->modulePath = newModule;
        e->adjustFilePath = newFile;
        e->gaValid = !newModule.empty() && !newFile.empty() ? 1 : 0;
    }
    if (overwritten) Log(3, kFunction, L"Overwrite GA path.");
    module = newModule;
    file = newFile;
    Log(3, kFunction, L"ModulePath=" + W(module) + L", AdjustFilePath=" + W(file));
    return 1;
}

void FilePathCache::DisableBRSFilePath(const PathText& name, std::int32_t media, std::int32_t range) {
    bool disabled = false;
    {
        CZULScopedLock lock(&m_lock);
        if (PathCacheEntry* e = Find(name, media, range)) e->brsValid = 0, disabled = true;
    }
    if (disabled) Log(3, "CVESKParam::DisableBRSFilePath", L"BRS path has been disabled.");
}

void FilePathCache::DisableCBFilePath(const PathText& name, std::int32_t media, std::int32_t range) {
    bool disabled = false;
    {
        CZULScopedLock lock(&m_lock);
        if (PathCacheEntry* e = Find(name, media, range)) e->cbValid = 0, disabled = true;
    }
    if (disabled) Log(3, "CVESKParam::DisableCBFilePath", L"CB path has been disabled.");
}

FilePathCache& ProcessPathCache() {
    static FilePathCache cache;
    return cache;
}

}  // namespace kv::driversystem
