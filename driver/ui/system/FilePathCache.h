// The process-wide list of the driver-side utility library's file-path answers (BRS, colour-base
// and gray-adjustment files), keyed by printer, media and range index: the library is asked again
// only for a missing entry or one marked invalid. One lock guards the list, held only while an
// entry is looked up, copied out or written: never across a call into the library, nor while a
// log line is made or written (the spooler's threads, the sheets and the print manager look paths
// up at once). Plain C++ (a Windows critical section in the Windows builds).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <mutex>
#endif

namespace kv::driversystem {

using PathText = std::u16string;

class CZULCriticalSection {
public:
    CZULCriticalSection();
    virtual ~CZULCriticalSection();
    CZULCriticalSection(const CZULCriticalSection&) = delete;
    CZULCriticalSection& operator=(const CZULCriticalSection&) = delete;
    void Enter();
    void Leave();

private:
#ifdef _WIN32
    CRITICAL_SECTION m_section;
#else
    std::mutex m_section;
#endif
};

// Enters the section for its lifetime; a null section holds nothing.
class CZULScopedLock {
public:
    explicit CZULScopedLock(CZULCriticalSection* section) : m_section(section) {
        if (m_section) m_section->Enter();
    }
    virtual ~CZULScopedLock() {
        if (m_section) m_section->Leave();
    }
    CZULScopedLock(const CZULScopedLock&) = delete;
    CZULScopedLock& operator=(const CZULScopedLock&) = delete;

private:
    CZULCriticalSection* m_section;
};

// The library's three path functions; each answers 0 (ZULERROR_NO_ERROR) on success.
class IPathLibrary {
public:
    virtual ~IPathLibrary() = default;
    virtual int GetBRSFile(const PathText& printer, std::int32_t media, std::int32_t range, PathText& compressed,
                           PathText& expanded, bool& existExpand) = 0;
    virtual int GetColorBaseFile(const PathText& printer, std::int32_t media, std::int32_t range, PathText& path) = 0;
    virtual int GetGrayAdjustFilePath(const PathText& printer, std::int32_t media, std::int32_t range, PathText& module,
                                      PathText& file) = 0;
};

struct PathCacheEntry {
    PathText friendlyName;
    std::int32_t mediaId = 0;
    std::int32_t rangeIndex = 0;
    PathText compressedPath{}, expandedPath{}, colorBasePath{}, modulePath{}, adjustFilePath{};
    std::uint8_t brsValid = 0, cbValid = 0, gaValid = 0;
};

class FilePathCache {
public:
    // Each: 1 when the library was asked (and the entry written), 0 when a valid entry answered
    // or the library failed (abort set, the list unchanged). library null: not loaded.
    int UpdateBRSFilePath(IPathLibrary* library, const PathText& name, std::int32_t media, std::int32_t range,
                          bool& existExpand, bool& abort, PathText& compressed, PathText& expanded);
    int UpdateColorBasePath(IPathLibrary* library, const PathText& name, std::int32_t media, std::int32_t range, bool& abort,
                            PathText& path);
    int UpdateGrayAdjustmentPath(IPathLibrary* library, const PathText& name, std::int32_t media, std::int32_t range,
                                 bool& abort, PathText& module, PathText& file);
    void DisableBRSFilePath(const PathText& name, std::int32_t media, std::int32_t range);
    void DisableCBFilePath(const PathText& name, std::int32_t media, std::int32_t range);

    // A copy of the entries (for tests and diagnostics).
    std::vector<PathCacheEntry> Entries();

private:
    PathCacheEntry* Find(const PathText& name, std::int32_t media, std::int32_t range);

    CZULCriticalSection m_lock;
    std::vector<PathCacheEntry> m_entries;
};

// The list of the process (made when first used, destroyed when the module unloads).
FilePathCache& ProcessPathCache();

}  // namespace kv::driversystem
