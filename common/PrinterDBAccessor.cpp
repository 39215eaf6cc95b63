/*
 * Keeps a list of printers with their settings in profile (INI) files and mirrors it in named
 * shared memory, so that several processes work on the same data. The constructor loads the files
 * into the shared cache. After that, access goes through transactions: the outermost one takes a
 * process lock and a named mutex, then copies the cache into a work copy that the getters and
 * setters use. Ending it with commit writes the work copy to the cache, and then the cache to the
 * files. Nested transactions of one thread share the work copy, and a StartTransaction that failed
 * still needs its EndTransaction.
 */
#include "common/PrinterDBAccessor.h"

#include "common/ZULErrors.h"
#include "common/ZULFolders.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "platform/clock.h"

#include <sddl.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <mutex>

namespace {

// Version 1 keeps a printer's settings in its section of the main file, version 2 in a file of
// their own. A database outside this range is not loaded.
constexpr int VERSION_OLDEST = 1;
constexpr int VERSION_LATEST = 2;
// The limit holds for each wait, not for a whole call: the outermost StartTransaction waits for
// two locks and can take up to twenty seconds to fail.
constexpr DWORD kLockWaitMs = 10000;
// A printer index splits into block index / 5 and slot index % 5, so printer 7 is slot 2 of
// BUFFER_1.
constexpr int kRecordsPerBlock = 5;
constexpr DWORD kBlockSize = kRecordsPerBlock * sizeof(ZULPrinterInfo);  // 15520
// This also pins a record to 15520 / 5 = 3104 bytes. The blocks are shared between processes, so
// programs with different record layouts would misread each other's data.
static_assert(kBlockSize == 15520, "a cache block holds five records");
// More printers than this in base/count is a damaged file, not a database to map.
constexpr int kMaxPrinters = 1280;

constexpr wchar_t SECTION_BASE[] = L"base";
constexpr wchar_t SECTION_SETTING[] = L"setting";
constexpr wchar_t KEY_VERSION[] = L"version";
constexpr wchar_t KEY_COUNT[] = L"count";
constexpr wchar_t KEY_SERIAL[] = L"SerialNo";
constexpr wchar_t KEY_USBID[] = L"USBID";
constexpr wchar_t KEY_QUEUE_NAME[] = L"QueueName";
constexpr wchar_t KEY_PAPER_TYPE[] = L"PaperType";
constexpr wchar_t KEY_PAPER_WIDTH[] = L"PaperWidth";
constexpr wchar_t KEY_PAPER_REMAIN[] = L"PaperRemain";
constexpr wchar_t KEY_PAPER_MAX_LEN[] = L"PaperMaxLen";
constexpr wchar_t KEY_BUZZER[] = L"Buzzer";
constexpr wchar_t KEY_POWER_SAVE[] = L"PowerSave";
constexpr wchar_t KEY_LAST_NOTIFICATION[] = L"LastNotification";

// Every account may use the shared objects (wait on and release the mutex, map the cache for
// reading and writing); only the system and administrators may change them.
constexpr wchar_t kMutexAccess[] = L"D:(A;;0x00100001;;;WD)(A;;GA;;;SY)(A;;GA;;;BA)";
constexpr wchar_t kMappingAccess[] = L"D:(A;;0x00020007;;;WD)(A;;GA;;;SY)(A;;GA;;;BA)";

// Guards g_tag. ObjectName copies the tag under this lock and builds the name after leaving it.
std::mutex g_tagLock;
std::wstring g_tag;

// Turns an access string into attributes for the Create calls. The attributes point into memory
// that the descriptor member owns, so the object must live until the call returns. If the
// conversion fails, get() gives null, which means default security; CreateCache asks Valid() first
// and gives up instead.
struct SecurityAttributes {
    SECURITY_ATTRIBUTES attributes{};
    kv::platform::UniqueLocal descriptor;
    SecurityAttributes(const wchar_t* sddl, BOOL inherit) {
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, descriptor.put(), nullptr)) {
            attributes.nLength = sizeof(attributes);
            attributes.lpSecurityDescriptor = descriptor.get();
            attributes.bInheritHandle = inherit;
        }
    }
    bool Valid() const { return static_cast<bool>(descriptor); }
    SECURITY_ATTRIBUTES* get() { return descriptor ? &attributes : nullptr; }
};

// An abandoned mutex counts as acquired: its owner ended without releasing it, and Windows has
// passed the ownership to this thread, which must release it as usual.
bool Acquired(DWORD wait) { return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED; }

// Copies at most 511 characters and then the terminator, so both sides must be arrays of 512. A
// source without a terminator, possible in shared memory, is cut off instead of being read past
// its end.
void CopyBounded(wchar_t* to, const wchar_t* from) {
    size_t n = 0;
    while (n < 511 && from[n] != L'\0') {
        to[n] = from[n];
        ++n;
    }
    to[n] = L'\0';
}

// A longer value is cut to 511 characters plus the terminator, which is just what CopyBounded can
// take over.
std::wstring ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback, const std::wstring& file) {
    wchar_t buffer[512] = {};
    GetPrivateProfileStringW(section, key, fallback, buffer, 512, file.c_str());
    return buffer;
}

// Sections are numbered by position in the list, from printer0. Removing a printer therefore
// renames the sections of all printers behind it.
std::wstring SectionName(int index) {
    wchar_t section[32];
    swprintf(section, 32, L"printer%d", index);
    return section;
}

// Maps a whole mapping for reading and writing; null unless it is at least the size asked for.
kv::platform::UniqueView MapAtLeast(HANDLE mapping, SIZE_T size) {
    // Length zero maps the object to its end. An object that already existed keeps the size it was
    // created with, so the region is measured before use. The measure is in whole pages: a
    // one-byte header passes as a full page.
    kv::platform::UniqueView view(MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    if (!view) return view;
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(view.get(), &info, sizeof(info)) == 0 || info.RegionSize < size) view.reset();
    return view;
}

// Creating opens the object if the name exists already, but asks for full access. An account that
// has only read and write rights is then denied, and the second attempt asks for just these
// rights. The memory is backed by the paging file and lasts while some process keeps it open.
HANDLE CreateOrOpenMapping(SECURITY_ATTRIBUTES* sa, DWORD size, const std::wstring& name) {
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, sa, PAGE_READWRITE, 0, size, name.c_str());
    if (mapping == nullptr && GetLastError() == ERROR_ACCESS_DENIED)
        mapping = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str());
    return mapping;
}

}  // namespace

// The strings are copied with a bound because one side may lie in shared memory. Characters behind
// the terminator in the target stay as they were.
void ZULCopyPrinterInfo(ZULPrinterInfo& to, const ZULPrinterInfo& from) {
    CopyBounded(to.wstrQueueName, from.wstrQueueName);
    CopyBounded(to.wstrSerialNo, from.wstrSerialNo);
    CopyBounded(to.wstrUSBID, from.wstrUSBID);
    to.stPrinterSetting = from.stPrinterSetting;
}

// Set the tag before the first GetInstance. Names are built when an object is created or opened,
// so a later change reaches only the objects not opened yet, while the mutex keeps its old name.
// An empty tag brings RootTag back into use.
void ZULSetPrinterDBObjectTagForTests(const std::wstring& tag) {
    std::lock_guard<std::mutex> lock(g_tagLock);
    g_tag = tag;
}

struct CPrinterDBAccessor::Deleter {
    void operator()(CPrinterDBAccessor* p) const { delete p; }
};

// The pointer is set to null before the object is deleted, so a late GetInstance cannot hand out
// an object that is being destroyed.
struct CPrinterDBAccessor::Cleanup {
    std::atomic<CPrinterDBAccessor*>* instance;
    ~Cleanup() { Deleter()(instance->exchange(nullptr)); }
};

// Works without a lock: two threads may both build an instance, and the exchange below decides
// which one stays. Null comes back only if the construction throws. An instance whose load failed
// is returned like any other.
CPrinterDBAccessor* CPrinterDBAccessor::GetInstance() {
    static std::atomic<CPrinterDBAccessor*> s_instance{nullptr};
    CPrinterDBAccessor* current = s_instance.load();
    if (current != nullptr) return current;
    std::unique_ptr<CPrinterDBAccessor, Deleter> created;
    try {
        created.reset(new CPrinterDBAccessor);
    } catch (...) {
        ZUL_LOG(0, "failed to create instance.");
        return nullptr;
    }
    CPrinterDBAccessor* expected = nullptr;
    // When the exchange fails it stores the winner's pointer in expected, which is then returned.
    // The surplus instance is destroyed by its unique_ptr and closes only its own handles.
    if (!s_instance.compare_exchange_strong(expected, created.get())) {
        ZUL_LOG(5, "dbaccessor was doubly created");
        return expected;
    }
    // Destroyed by a static clean-up when the process ends.
    static Cleanup cleanup{&s_instance};
    // Ownership passes to the static Cleanup above, so the unique_ptr must let go without
    // deleting.
    return created.release();
}

// The tag of a test installation: a hash of its folder root (the module's own, which goes first,
// or the process's), so that its database is the installation's own. Named objects are shared by
// every process of the logon: a test program with an installation of its own would otherwise load
// its database into the cache of the machine's installation, which another program of the same
// logon uses at that moment (every handle of its printer SDK then goes with the changed list).
namespace {
// Folds case and slashes before hashing, so "C:/Test" and "c:\test" give the same tag and share
// their objects. A trailing separator still makes a difference. Without a test root the tag is
// empty and the object names carry no suffix. The multiplication wraps in unsigned 64-bit
// arithmetic, which is well defined.
std::wstring RootTag() {
    std::wstring root = ZULFolderRootForTests();
    if (root.empty()) root = ZULProcessFolderRootForTests();
    if (root.empty()) return {};
    uint64_t h = 1469598103934665603ull;
    for (wchar_t c : root) {
        h ^= static_cast<uint64_t>(std::towlower(c == L'/' ? L'\\' : c));
        h *= 1099511628211ull;
    }
    wchar_t text[24];
    swprintf(text, 24, L"_%016llx", static_cast<unsigned long long>(h));
    return text;
}
}  // namespace

// Processes share an object only if they build exactly the same name, so a change of the format
// separates them from programs that use the old one. A tag set for tests goes before the one
// derived from the folder root.
std::wstring CPrinterDBAccessor::ObjectName(const wchar_t* item) const {
    std::wstring tag;
    {
        std::lock_guard<std::mutex> lock(g_tagLock);
        tag = g_tag;
    }
    if (tag.empty()) tag = RootTag();
    wchar_t name[256];
    swprintf(name, 256, L"0D95D7E1-F165-4602-AD3A-91CF640358D0_%ls_%ls", (std::wstring(ZULModelName) + tag).c_str(), item);
    return name;
}

// Reports failures only to the log: the object exists in any case. The order matters: the locks
// come first, then the path, and the load last, because it needs both.
CPrinterDBAccessor::CPrinterDBAccessor() {
    ZUL_LOG(5, "in");
    // Without a name this mutex belongs to the instance alone and orders the threads of the
    // process, while the named one orders processes. A transaction takes this one first and
    // releases it last.
    m_hProcessLock.reset(CreateMutexW(nullptr, FALSE, nullptr));
    {
        SecurityAttributes security(kMutexAccess, FALSE);
        std::wstring name = ObjectName(L"PRINTER_DB_MUTEX");
        m_hMutex.reset(CreateMutexW(security.get(), FALSE, name.c_str()));
        // The mutex may exist already with fewer rights for this account. Creating asks for full
        // access, opening only for the rights to wait and release.
        if (!m_hMutex && GetLastError() == ERROR_ACCESS_DENIED)
            m_hMutex.reset(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str()));
    }
    if (!m_hMutex || !m_hProcessLock) {
        ZUL_LOG(1, "Failed to create mutex.");
        // Dropping the named mutex as well makes the destructor skip the release of the cache.
        m_hMutex.reset();
        return;
    }
    wchar_t path[kZULPathBufferSize] = {};
    int nError = ZULUtilGetModulePathForSDK(ZULDataID_PrinterIdInfo, 0, ZULModuleKind_Data, 0, path);
    ZUL_CHECK_BAIL(nError == ZULERROR_NO_ERROR);
    m_wstrDBFileAbsolutePath = path;
    {
        size_t slash = m_wstrDBFileAbsolutePath.find_last_of(L"\\/");
        // A dot counts as the start of an extension only behind the last separator:
        // "C:\db\list.dat" becomes "C:\db\list", but "C:\a.b\list" stays whole. The result is the
        // beginning of each settings file's name.
        size_t dot = m_wstrDBFileAbsolutePath.find_last_of(L'.');
        m_wstrDBFileNoExtension = (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
                                      ? m_wstrDBFileAbsolutePath.substr(0, dot)
                                      : m_wstrDBFileAbsolutePath;
        // Held over the whole load, so that other processes do not use a half-filled cache.
        // CreateCache waits for the same mutex again, which works because a thread may own a
        // Windows mutex several times.
        ZULScopedMutexLock lockObj(m_hMutex.get(), kLockWaitMs);
        ZUL_CHECK_BAIL(lockObj.Locked());
        ZUL_LOG(5, "lock cache.");
        ZUL_CHECK_BAIL(DBToCache() != FALSE);
        ZUL_LOG(5, "unlock cache.");
    }
    ZUL_LOG(5, "out");
ZUL_EXIT:
    return;
}

// The cache is released under the named mutex, so the mutex handle must be closed after it. The
// shared memory itself lives on while another process has it open.
CPrinterDBAccessor::~CPrinterDBAccessor() {
    ZUL_LOG(5, "in");
    m_vecWork.clear();
    m_pDataWork = nullptr;
    if (m_hMutex && !ReleaseCache()) ZUL_LOG(1, "Failed to release cache.");
    m_hMutex.reset();
    m_hProcessLock.reset();
    ZUL_LOG(5, "out");
}

// Each thread has a stack with one entry per open transaction, which says whether that level got
// its locks. The front entry is the outermost transaction, and EndTransaction pops from the back.
CPrinterDBAccessor::TransactionLevels& CPrinterDBAccessor::Levels() {
    // One database per process, so the levels can be the thread's own. Trivially destructible:
    // the static runtime runs thread_local destructors after the thread's storage is freed.
    thread_local TransactionLevels levels;
    return levels;
}

// Loads the files into the shared cache; the constructor calls it with the named mutex held. The
// defaults make a missing file an empty version 1 database, with version 1 and count 0, so the
// upgrade at the end creates the file as version 2.
bool CPrinterDBAccessor::DBToCache() {
    ZUL_LOG(5, "in");
    bool bComplete = false;
    int nVersion = static_cast<int>(GetPrivateProfileIntW(SECTION_BASE, KEY_VERSION, 1, m_wstrDBFileAbsolutePath.c_str()));
    int nPrinterCount = 0;
    uint8_t stHeader = 0;
    ZUL_LOG(5, "DB Version=%d", nVersion);
    ZUL_CHECK_BAIL_VALUE((nVersion >= VERSION_OLDEST) && (nVersion <= VERSION_LATEST) != false, nVersion);
    nPrinterCount = static_cast<int>(GetPrivateProfileIntW(SECTION_BASE, KEY_COUNT, 0, m_wstrDBFileAbsolutePath.c_str()));
    ZUL_CHECK_BAIL_VALUE((nPrinterCount >= 0) && (nPrinterCount <= kMaxPrinters), nPrinterCount);
    ZUL_CHECK_BAIL(CreateCache(nPrinterCount) != false);
    ZUL_CHECK_BAIL(GetCacheHeaderInfo(stHeader) != false);
    stHeader = static_cast<uint8_t>(nPrinterCount % 256);
    ZUL_CHECK_BAIL(SetCacheHeaderInfo(stHeader) != false);
    for (int nPrinterIndex = 0; nPrinterIndex < nPrinterCount; ++nPrinterIndex) {
        ZULPrinterInfo stPrinterInfo{};
        std::wstring section = SectionName(nPrinterIndex);
        // A missing key gives "-", which CreateDBFileName accepts as part of a file name. An empty
        // serial number would be refused there.
        CopyBounded(stPrinterInfo.wstrSerialNo, ReadString(section.c_str(), KEY_SERIAL, L"-", m_wstrDBFileAbsolutePath).c_str());
        CopyBounded(stPrinterInfo.wstrUSBID, ReadString(section.c_str(), KEY_USBID, L"", m_wstrDBFileAbsolutePath).c_str());
        CopyBounded(stPrinterInfo.wstrQueueName, ReadString(section.c_str(), KEY_QUEUE_NAME, L"", m_wstrDBFileAbsolutePath).c_str());
        if (nVersion == 1) {
            ReadSettings(m_wstrDBFileAbsolutePath, section.c_str(), stPrinterInfo.stPrinterSetting);
        } else {
            std::wstring wstrFilePath;
            // A refused serial number costs only this printer's settings, which stay zero from the
            // initialiser. The load goes on with the next record.
            if (CreateDBFileName(stPrinterInfo.wstrSerialNo, wstrFilePath))
                ReadSettings(wstrFilePath, SECTION_SETTING, stPrinterInfo.stPrinterSetting);
            else
                ZUL_LOG_W(1, L"settings of printer %d not read: serial number refused", nPrinterIndex);
        }
        ZUL_CHECK_BAIL(SetCachePrinterInfoAt(nPrinterIndex, stPrinterInfo) != false);
    }
    // The upgrade rewrites everything from the cache, so it must follow the loop that fills it.
    // CacheToDB writes version 2 and creates the settings files. The whole-update flag is needed
    // because no single item is marked as changed here.
    if (nVersion == 1) {
        m_bModified = true;
        m_bUpdateWholeOfDB = true;
        ZUL_CHECK_BAIL(CacheToDB() != false);
    }
    m_bModified = false;
    bComplete = true;
ZUL_EXIT:
    m_bModified = false;
    ZUL_LOG(5, "out bComplete=%d", bComplete);
    return bComplete;
}

// The same keys are read from a printerN section of the main file (version 1) or from the section
// "setting" of the printer's own file (version 2). A missing key or file gives zeros, not an
// error.
bool CPrinterDBAccessor::ReadSettings(const std::wstring& file, const wchar_t* section, ZULPrinterSetting& out) {
    const wchar_t* f = file.c_str();
    out.nPaperType = static_cast<int32_t>(GetPrivateProfileIntW(section, KEY_PAPER_TYPE, 0, f));
    out.nPaperWidth = static_cast<int32_t>(GetPrivateProfileIntW(section, KEY_PAPER_WIDTH, 0, f));
    out.nPaperRemain = static_cast<int32_t>(GetPrivateProfileIntW(section, KEY_PAPER_REMAIN, 0, f));
    out.nPaperMaxLen = static_cast<int32_t>(GetPrivateProfileIntW(section, KEY_PAPER_MAX_LEN, 0, f));
    out.nBuzzer = static_cast<int32_t>(GetPrivateProfileIntW(section, KEY_BUZZER, 0, f));
    out.nPowerSave = static_cast<int32_t>(GetPrivateProfileIntW(section, KEY_POWER_SAVE, 0, f));
    wchar_t text[256] = {};
    GetPrivateProfileStringW(section, KEY_LAST_NOTIFICATION, L"", text, 256, f);
    // The time is kept as decimal text because the integer profile call yields only 32 bits. Text
    // that does not start with a number gives 0.
    out.tmLastNotification = text[0] ? static_cast<int64_t>(wcstoll(text, nullptr, 10)) : 0;
    return true;
}

// Makes room for count printers and only ever grows: handles already held are kept. A block that
// cannot be created is logged and leaves an empty handle, so the failure shows at the first access
// to that block.
bool CPrinterDBAccessor::CreateCache(int count) {
    ZUL_LOG(5, "PrinterCount=%d", count);
    bool bComplete = false;
    {
        ZULScopedMutexLock lockObj(m_hMutex.get(), kLockWaitMs);
        ZUL_CHECK_BAIL(lockObj.Locked());
        ZUL_LOG(5, "lock cache.");
        SecurityAttributes security(kMappingAccess, TRUE);
        bool bInit = security.Valid();
        ZUL_CHECK_BAIL(bInit != false);
        MCScopedLock lock(m_csCache);
        if (!m_hMapHeader) m_hMapHeader.reset(CreateOrOpenMapping(security.get(), 1, ObjectName(L"BUFFER_HEADER")));
        ZUL_CHECK_BAIL(m_hMapHeader.get() != NULL);
        {
            kv::platform::UniqueView pMem = MapAtLeast(m_hMapHeader.get(), 1);
            ZUL_CHECK_BAIL(pMem.get() != NULL);
            *pMem.as<uint8_t>() = static_cast<uint8_t>(count % 256);
        }
        // Rounds up to whole blocks: 12 printers need (12 + 4) / 5 = 3 blocks, 10 need 2, and an
        // empty list needs none.
        size_t blocks = static_cast<size_t>((count + kRecordsPerBlock - 1) / kRecordsPerBlock);
        ZUL_LOG(3, "MapCount=%d", static_cast<int>(blocks));
        if (m_vecMapBlocks.size() < blocks) {
            size_t old = m_vecMapBlocks.size();
            try {
                m_vecMapBlocks.resize(blocks);
            } catch (...) {
                ZUL_LOG(1, "vector error");
                goto ZUL_EXIT;
            }
            for (size_t n = old; n < blocks; ++n) {
                wchar_t item[32];
                swprintf(item, 32, L"BUFFER_%d", static_cast<int>(n));
                // If another process has made this block already, the call opens it with its
                // contents.
                m_vecMapBlocks[n].reset(CreateOrOpenMapping(security.get(), kBlockSize, ObjectName(item)));
                if (m_vecMapBlocks[n])
                    ZUL_LOG(5, "Create map index=%d", static_cast<int>(n));
                else
                    ZUL_LOG(0, "Filed to create file mapping. index=%d GetLastError=%d", static_cast<int>(n),
                            static_cast<int>(GetLastError()));
            }
        }
        // The largest count asked for so far, not the room in the blocks. With 6 printers two
        // blocks exist and this is 6, so a seventh printer makes Commit call again, which finds
        // enough blocks and just raises the number.
        if (m_nCacheCount < count) m_nCacheCount = count;
        bComplete = true;
    }
ZUL_EXIT:
    ZUL_LOG(5, "bComplete=%d", bComplete);
    ZUL_LOG(5, "unlock cache.");
    return bComplete;
}

// Closes only this process's handles; nothing is written back to the files.
bool CPrinterDBAccessor::ReleaseCache() {
    bool bComplete = false;
    {
        ZULScopedMutexLock lockObj(m_hMutex.get(), kLockWaitMs);
        ZUL_CHECK_BAIL(lockObj.Locked());
        ZUL_LOG(5, "lock cache.");
        MCScopedLock lock(m_csCache);
        m_hMapHeader.reset();
        m_vecMapBlocks.clear();
        bComplete = true;
    }
ZUL_EXIT:
    ZUL_LOG(5, "bComplete=%d", bComplete);
    ZUL_LOG(5, "unlock cache.");
    return bComplete;
}

// Maps the header (number -1) or one block. A handle not held yet is opened by name, which reaches
// blocks that another process created after this one loaded. The view belongs to the caller, but
// hMap is only lent and stays with the members. Callers already hold m_csCache, so that lock must
// let the same thread in again.
bool CPrinterDBAccessor::OpenCommonMemory(kv::platform::UniqueView& out_pMem, HANDLE& hMap, int number) {
    bool bOpened = false;
    MCScopedLock lock(m_csCache);
    out_pMem.reset();
    hMap = nullptr;
    if (number == -1) {
        if (!m_hMapHeader)
            m_hMapHeader.reset(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, ObjectName(L"BUFFER_HEADER").c_str()));
        hMap = m_hMapHeader.get();
    } else {
        // Allows blocks 0 to 255, since (1280 + 4) / 5 = 256. This keeps a wrong index from
        // growing the vector below without limit.
        if (number < 0 || number >= (kMaxPrinters + kRecordsPerBlock - 1) / kRecordsPerBlock) goto ZUL_EXIT;
        // Skipped blocks in between stay as empty handles and are opened when they are first
        // needed.
        if (m_vecMapBlocks.size() <= static_cast<size_t>(number)) m_vecMapBlocks.resize(static_cast<size_t>(number) + 1);
        if (!m_vecMapBlocks[number]) {
            wchar_t item[32];
            swprintf(item, 32, L"BUFFER_%d", number);
            m_vecMapBlocks[number].reset(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, ObjectName(item).c_str()));
        }
        hMap = m_vecMapBlocks[number].get();
    }
    ZUL_CHECK_BAIL(hMap != NULL);
    out_pMem = MapAtLeast(hMap, number == -1 ? 1 : kBlockSize);
    ZUL_CHECK_BAIL(out_pMem.get() != NULL);
    bOpened = true;
ZUL_EXIT:
    return bOpened;
}

// m_csCache protects only this process's handles. The value itself is shared, so the caller must
// hold the named mutex for a count that fits the records. On failure count is left unchanged.
bool CPrinterDBAccessor::GetCacheHeaderInfo(uint8_t& count) {
    MCScopedLock lock(m_csCache);
    kv::platform::UniqueView view;
    HANDLE map = nullptr;
    bool bOpened = OpenCommonMemory(view, map, -1);
    ZUL_CHECK_BAIL(bOpened != false);
    count = *view.as<uint8_t>();
ZUL_EXIT:
    return bOpened;
}

bool CPrinterDBAccessor::SetCacheHeaderInfo(uint8_t count) {
    MCScopedLock lock(m_csCache);
    kv::platform::UniqueView view;
    HANDLE map = nullptr;
    bool bOpened = OpenCommonMemory(view, map, -1);
    ZUL_CHECK_BAIL(bOpened != false);
    *view.as<uint8_t>() = count;
ZUL_EXIT:
    return bOpened;
}

// Checks only that the index is not negative and that its block can be opened. Whether it lies
// below the printer count is for the caller to know: an unused slot of a block can be read too.
// The record is copied out because the view is unmapped on return.
bool CPrinterDBAccessor::GetCachePrinterInfoAt(int index, ZULPrinterInfo& out) {
    MCScopedLock lock(m_csCache);
    kv::platform::UniqueView view;
    HANDLE map = nullptr;
    bool bOpened = index >= 0 && OpenCommonMemory(view, map, index / kRecordsPerBlock);
    ZUL_CHECK_BAIL(bOpened != false);
    ZULCopyPrinterInfo(out, view.as<const ZULPrinterInfo>()[index % kRecordsPerBlock]);
ZUL_EXIT:
    return bOpened;
}

// The record is written field by field straight into shared memory, so without the named mutex
// another process could read a half-written one.
bool CPrinterDBAccessor::SetCachePrinterInfoAt(int index, const ZULPrinterInfo& in) {
    MCScopedLock lock(m_csCache);
    kv::platform::UniqueView view;
    HANDLE map = nullptr;
    bool bOpened = index >= 0 && OpenCommonMemory(view, map, index / kRecordsPerBlock);
    ZUL_CHECK_BAIL(bOpened != false);
    ZULCopyPrinterInfo(view.as<ZULPrinterInfo>()[index % kRecordsPerBlock], in);
ZUL_EXIT:
    return bOpened;
}

// Pushes a level in every case, also when it returns false, so the caller must always call
// EndTransaction. The outermost level takes both locks and loads a fresh work copy from the shared
// cache, which brings in what other processes have committed.
bool CPrinterDBAccessor::StartTransaction() {
    ZUL_LOG(5, "in depth=%d", m_nTransactionDepth.load());
    TransactionLevels& levels = Levels();
    ++m_nTransactionDepth;
    // If the outermost level failed, the thread holds no lock and there is no work copy, so the
    // levels inside it must fail as well.
    if (!Usable() || (!levels.empty() && !levels.front())) {
        // The caller still ends the transaction; this level holds nothing.
        levels.push_back(false);
        ZUL_LOG(1, "Failed to Lock");
        return false;
    }
    if (levels.full()) {
        levels.push_back(false);
        ZUL_LOG(1, "Failed to Lock: transactions nested too deep");
        return false;
    }
    // A nested level must not reload the work copy: it would throw away the outer transaction's
    // changes that are not committed yet. It works on that copy and sees them.
    if (!levels.empty()) {
        // Nested: the thread holds both locks already; the database mutex once more.
        bool held = Acquired(kv::platform::WaitForObject(m_hMutex.get(), kLockWaitMs));
        levels.push_back(held);
        if (!held) ZUL_LOG(1, "Failed to Lock");
        return held;
    }
    if (!Acquired(kv::platform::WaitForObject(m_hProcessLock.get(), kLockWaitMs))) {
        levels.push_back(false);
        ZUL_LOG(1, "Failed to Lock");
        return false;
    }
    if (!Acquired(kv::platform::WaitForObject(m_hMutex.get(), kLockWaitMs))) {
        // The process lock has to be given back here, because EndTransaction releases nothing for
        // a level marked false.
        ReleaseMutex(m_hProcessLock.get());
        levels.push_back(false);
        ZUL_LOG(1, "Failed to Lock");
        return false;
    }
    // Marked as held before the cache is read: if the reading fails, the caller's EndTransaction
    // still releases both locks.
    levels.push_back(true);
    ZUL_LOG(5, "lock cache.");

    uint8_t stHeader = 0;
    bool bResult = false;
    // Clears what an earlier transaction may have left, above all change marks, which belong to
    // that transaction's records.
    m_vecWork.clear();
    m_pDataWork = nullptr;
    m_nDataCountWork = 0;
    m_vecDirty.clear();
    m_unUpdatedItem = FLG_UPDATE_NOTHING;
    m_nUpdatedIndex = -1;
    m_bModified = false;
    ZUL_CHECK_BAIL(GetCacheHeaderInfo(stHeader) != FALSE);
    if (stHeader >= 1) {
        try {
            m_vecWork.resize(stHeader);
            m_vecDirty.assign(stHeader, FLG_UPDATE_NOTHING);
        } catch (...) {
            ZUL_LOG(1, "Failed to create work memory.");
            m_vecWork.clear();
            goto ZUL_EXIT;
        }
        for (int i = 0; i < stHeader; ++i) ZUL_CHECK_BAIL(GetCachePrinterInfoAt(i, m_vecWork[i]) != FALSE);
        // The pointer stays null for an empty list, and ReadTransaction and SetItem take null to
        // mean that no index is valid.
        m_pDataWork = m_vecWork.data();
    }
    // Set only after all records are copied, so the count never covers a record that was not read.
    m_nDataCountWork = stHeader;
    bResult = true;
ZUL_EXIT:
    if (!bResult) {
        m_vecWork.clear();
        m_pDataWork = nullptr;
        m_nDataCountWork = 0;
    }
    return bResult;
}

// Ends the innermost level of this thread. In a nested level commit has no effect: the changes
// stay in the work copy, and the outermost call decides whether they are written or dropped. So a
// caller can put several setters between StartTransaction and EndTransaction(true) and get one
// write for all of them.
bool CPrinterDBAccessor::EndTransaction(bool commit) {
    TransactionLevels& levels = Levels();
    if (levels.empty()) return false;  // no transaction of this thread
    bool held = levels.back();
    levels.pop_back();
    --m_nTransactionDepth;
    if (!levels.empty()) {
        if (held) ReleaseMutex(m_hMutex.get());
        return held;
    }
    if (!held) return false;
    bool bResult = true;
    // The commit must come while both locks are held and before the work copy is cleared, since it
    // reads from that copy.
    if (commit && !Commit()) {
        ZUL_LOG(1, "Failed to commit.");
        bResult = false;
    }
    m_vecWork.clear();
    m_pDataWork = nullptr;
    m_nDataCountWork = 0;
    m_vecDirty.clear();
    m_bModified = false;
    m_bUpdateWholeOfDB = false;
    ZUL_LOG(5, "unlock cache.");
    // The locks go back in the reverse order of StartTransaction, so the next thread of this
    // process finds the named mutex already released by this one.
    BOOL bRelease = ReleaseMutex(m_hMutex.get());
    if (bRelease == FALSE) ZULLogCheckBail(__FILE__, __LINE__, "bRelease != FALSE");
    ReleaseMutex(m_hProcessLock.get());
    return bResult && bRelease != FALSE;
}

// Runs read on the work copy between a start and an end that never commits. The end is reached
// also after a failed start, which has pushed a level. Searches pass needIndex as false, so an
// empty list is a success for them, while access by index fails on it.
template <class Read>
bool CPrinterDBAccessor::ReadTransaction(int in_nIndex, bool needIndex, Read read) {
    bool bResult = false;
    bool bStarted = StartTransaction();
    ZUL_CHECK_BAIL(bStarted != false);
    if (needIndex) {
        ZUL_CHECK_BAIL(m_pDataWork != NULL);
        ZUL_CHECK_BAIL_VALUE((in_nIndex >= 0) && (in_nIndex < m_nDataCountWork), in_nIndex);
    }
    bResult = read();
ZUL_EXIT:
    EndTransaction(false);
    return bResult;
}

// Gives the first exact match, case included, and -1 for a null name, no match or a failed lock
// alike. Once the locks are gone another process may change the list, so a caller that goes on to
// use the index should do both inside one transaction of its own.
int CPrinterDBAccessor::FindPrinterIndex(const wchar_t* queueName) {
    int found = -1;
    if (queueName == nullptr) return -1;
    ReadTransaction(0, false, [&] {
        for (int i = 0; i < m_nDataCountWork; ++i)
            if (wcscmp(m_pDataWork[i].wstrQueueName, queueName) == 0) {
                found = i;
                break;
            }
        return true;
    });
    return found;
}

// Serial numbers need not be unique, because AddPrinterInfo compares only queue names. The first
// match in list order wins.
int CPrinterDBAccessor::FindPrinterIndexBySerial(const wchar_t* serialNo) {
    int found = -1;
    if (serialNo == nullptr) return -1;
    ReadTransaction(0, false, [&] {
        for (int i = 0; i < m_nDataCountWork; ++i)
            if (wcscmp(m_pDataWork[i].wstrSerialNo, serialNo) == 0) {
                found = i;
                break;
            }
        return true;
    });
    return found;
}

// The list is emptied before the lock is tried, so a failed lock leaves no old entries in it. An
// empty database gives true with an empty list.
bool CPrinterDBAccessor::GetPrinterList(std::vector<ZULPrinterInfo>& list) {
    list.clear();
    return ReadTransaction(0, false, [&] {
        // Exceptions must be caught in here: one that passed through ReadTransaction would skip
        // EndTransaction and leave both locks held.
        try {
            list.reserve(m_nDataCountWork);
            for (int i = 0; i < m_nDataCountWork; ++i) {
                ZULPrinterInfo copy{};
                ZULCopyPrinterInfo(copy, m_pDataWork[i]);
                list.push_back(copy);
            }
        } catch (...) {
            ZUL_LOG(1, "vector error");
            return false;
        }
        return true;
    });
}

// out is written only on success; a failed lock or an index outside the list leaves it unchanged.
bool CPrinterDBAccessor::GetPrinterInfoAt(int index, ZULPrinterInfo& out) {
    return ReadTransaction(index, true, [&] {
        ZULCopyPrinterInfo(out, m_pDataWork[index]);
        return true;
    });
}

bool CPrinterDBAccessor::GetLastNotificationTimeAt(int index, int64_t& out) {
    return ReadTransaction(index, true, [&] {
        out = m_pDataWork[index].stPrinterSetting.tmLastNotification;
        return true;
    });
}

// The common path of all setters: changes one field of the work copy and marks what has to be
// written. Called alone, it commits at once; inside a caller's transaction the change waits for
// the outermost end.
template <class T>
bool CPrinterDBAccessor::SetItem(int in_nIndex, T ZULPrinterSetting::*field, T value, uint32_t flag) {
    bool bResult = false;
    bool bStarted = StartTransaction();
    ZUL_CHECK_BAIL(bStarted != false);
    ZUL_CHECK_BAIL(m_pDataWork != NULL);
    ZUL_CHECK_BAIL_VALUE((in_nIndex >= 0) && (in_nIndex < m_nDataCountWork), in_nIndex);
    // Setting the value a field already has counts as success but marks nothing. A single call
    // such as SetBuzzer(2, 1) on a printer whose value is 1 then writes neither cache nor files.
    if (m_pDataWork[in_nIndex].stPrinterSetting.*field != value) {
        m_unUpdatedItem |= flag;
        // The marks per record choose the keys to write, while the common mark above tells
        // CacheToDB that there is something to do at all.
        m_vecDirty[in_nIndex] |= flag;
        m_bModified = true;
        m_nUpdatedIndex = in_nIndex;
        m_pDataWork[in_nIndex].stPrinterSetting.*field = value;
    }
    bResult = true;
ZUL_EXIT:
    bool bEnded = EndTransaction(m_bModified);
    return bResult && bEnded;
}

// In each setter the flag must belong to the field. A partial write stores only the keys whose
// flag is set, so a wrong pair would change the cache but leave the old value in the file.
bool CPrinterDBAccessor::SetPaperType(int index, int32_t value) { return SetItem(index, &ZULPrinterSetting::nPaperType, value, FLG_UPDATE_PAPER_TYPE); }
bool CPrinterDBAccessor::SetPaperWidth(int index, int32_t value) { return SetItem(index, &ZULPrinterSetting::nPaperWidth, value, FLG_UPDATE_PAPER_WIDTH); }
bool CPrinterDBAccessor::SetPaperRemain(int index, int32_t value) { return SetItem(index, &ZULPrinterSetting::nPaperRemain, value, FLG_UPDATE_PAPER_REMAIN); }
bool CPrinterDBAccessor::SetPaperMaxLen(int index, int32_t value) { return SetItem(index, &ZULPrinterSetting::nPaperMaxLen, value, FLG_UPDATE_PAPER_MAX_LEN); }
bool CPrinterDBAccessor::SetBuzzer(int index, int32_t value) { return SetItem(index, &ZULPrinterSetting::nBuzzer, value, FLG_UPDATE_BUZZER); }
bool CPrinterDBAccessor::SetPowerSave(int index, int32_t value) { return SetItem(index, &ZULPrinterSetting::nPowerSave, value, FLG_UPDATE_POWER_SAVE); }
bool CPrinterDBAccessor::UpdateLastNotificationTimeAt(int index, int64_t value) {
    return SetItem(index, &ZULPrinterSetting::tmLastNotification, value, FLG_UPDATE_TIME);
}

// Appends a printer at the end of the list. The queue name is the key: a second printer with the
// same name is refused and nothing is written.
bool CPrinterDBAccessor::AddPrinterInfo(const ZULPrinterInfo& in_stPrinterInfo) {
    bool bResult = false;
    int nIndex = -1;
    bool bStarted = StartTransaction();
    ZUL_CHECK_BAIL(bStarted != false);
    for (int i = 0; i < m_nDataCountWork; ++i)
        if (wcscmp(m_pDataWork[i].wstrQueueName, in_stPrinterInfo.wstrQueueName) == 0) {
            nIndex = i;
            break;
        }
    ZUL_CHECK_BAIL_VALUE(nIndex == -1, nIndex);
    // The cache header holds the count in a single byte, so 255 printers are the most that can be
    // added.
    ZUL_CHECK_BAIL_VALUE(m_nDataCountWork < 255, static_cast<int>(m_nDataCountWork));
    try {
        ZULPrinterInfo stCopy{};
        ZULCopyPrinterInfo(stCopy, in_stPrinterInfo);
        m_vecWork.push_back(stCopy);
        m_vecDirty.resize(m_vecWork.size(), FLG_UPDATE_NOTHING);
    } catch (...) {
        ZUL_LOG(1, "Failed to create work memory.");
        // The count has not been raised yet, so it still tells how many records to keep if the new
        // one was already appended.
        m_vecWork.resize(m_nDataCountWork);
        goto ZUL_EXIT;
    }
    // Appending may move the vector's storage, so the pointer has to be fetched again.
    m_pDataWork = m_vecWork.data();
    nIndex = m_nDataCountWork++;
    m_vecDirty[nIndex] = 0xFFFFFFFF;
    m_unUpdatedItem |= FLG_UPDATE_COUNT;
    m_nUpdatedIndex = nIndex;
    m_bModified = true;
    m_bUpdateWholeOfDB = true;
    bResult = true;
ZUL_EXIT:
    {
        bool bEnded = EndTransaction(bResult && m_bModified);
        if (bResult && !bEnded) ZULLogCheckBail(__FILE__, __LINE__, "bWrite != false");
        return bResult && bEnded;
    }
}

// Takes the record out of the list but leaves the printer's settings file, which DeletePrinterInfo
// removes. Indexes behind it drop by one: with printers 0 to 3, removing 1 turns 2 into 1 and 3
// into 2, so indexes found earlier must be looked up again.
bool CPrinterDBAccessor::RemovePrinterInfoAt(int in_nIndex) {
    bool bResult = false;
    bool bStarted = StartTransaction();
    ZUL_CHECK_BAIL(bStarted != false);
    ZUL_CHECK_BAIL_VALUE((in_nIndex >= 0) && (in_nIndex < m_nDataCountWork), in_nIndex);
    m_vecWork.erase(m_vecWork.begin() + in_nIndex);
    // The marks move up with their records, so changes made earlier in the same transaction stay
    // with the right printer.
    if (static_cast<size_t>(in_nIndex) < m_vecDirty.size()) m_vecDirty.erase(m_vecDirty.begin() + in_nIndex);
    --m_nDataCountWork;
    // Null marks an empty list for the other methods; data() of an empty vector need not be null.
    m_pDataWork = m_vecWork.empty() ? nullptr : m_vecWork.data();
    m_unUpdatedItem |= FLG_UPDATE_COUNT;
    m_bModified = true;
    // The records behind the index move up: only a whole rewrite keeps the files in line.
    m_bUpdateWholeOfDB = true;
    bResult = true;
ZUL_EXIT:
    {
        bool bEnded = EndTransaction(bResult && m_bModified);
        return bResult && bEnded;
    }
}

// The search and the removal share one outer transaction, so the index found is still right when
// it is used. False does not prove that the printer is still listed: it also comes back when the
// printer was removed but its settings file could not be deleted.
bool CPrinterDBAccessor::DeletePrinterInfo(const wchar_t* queueName) {
    bool bResult = false;
    bool bRemoved = false;
    int nIndex = -1;
    ZULPrinterInfo stPrinterInfo{};
    std::wstring wstrFilePath;
    bool bStarted = StartTransaction();
    ZUL_CHECK_BAIL(bStarted != false);
    ZUL_CHECK_BAIL(queueName != NULL);
    for (int i = 0; i < m_nDataCountWork; ++i)
        if (wcscmp(m_pDataWork[i].wstrQueueName, queueName) == 0) {
            nIndex = i;
            break;
        }
    ZUL_CHECK_BAIL_VALUE(nIndex != -1, nIndex);
    // Copied before the removal, which moves another record into this place. The serial number is
    // needed afterwards to name the settings file.
    ZULCopyPrinterInfo(stPrinterInfo, m_pDataWork[nIndex]);
    // Runs as a nested transaction: its end writes nothing, and the removal reaches cache and
    // files with the EndTransaction below.
    bRemoved = RemovePrinterInfoAt(nIndex);
    if (!bRemoved) {
        ZULLogCheckBail(__FILE__, __LINE__, "bWrite != false");
        goto ZUL_EXIT;
    }
    m_bModified = true;
    m_bUpdateWholeOfDB = true;
    bResult = true;
    if (!CreateDBFileName(stPrinterInfo.wstrSerialNo, wstrFilePath)) {
        ZULLogCheckBail(__FILE__, __LINE__, "bCreate != false");
        bResult = false;
    } else if (!DeleteFileW(wstrFilePath.c_str())) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "bDelete != FALSE", static_cast<int>(GetLastError()));
        bResult = false;
    }
ZUL_EXIT:
    {
        // The removal is committed also when the settings file could not be deleted.
        bool bEnded = EndTransaction(bRemoved && m_bModified);
        return bResult && bEnded;
    }
}

// Writes the work copy to the cache and then the cache to the files, in that order, because
// CacheToDB reads the records and the count back from the cache. Both locks must be held. Without
// changes it succeeds at once.
bool CPrinterDBAccessor::Commit() {
    if (!m_bModified) return true;
    bool bResult = false;
    int count = m_nDataCountWork;
    if (m_nCacheCount < count) ZUL_CHECK_BAIL(CreateCache(m_nDataCountWork) != FALSE);
    for (int i = 0; i < count; ++i) ZUL_CHECK_BAIL(SetCachePrinterInfoAt(i, m_pDataWork[i]) != FALSE);
    // Blanks the unused slots of the first block: with 3 printers these are slots 3 and 4, with 5
    // or more there are none. Old records in later blocks stay, but lie beyond the count that
    // StartTransaction reads.
    for (int i = count; i < kRecordsPerBlock; ++i) {
        ZULPrinterInfo stTmp{};
        ZUL_CHECK_BAIL(SetCachePrinterInfoAt(i, stTmp) != FALSE);
    }
    // CreateCache sets the header only when the cache has to grow, so the count must be stored
    // here for a shorter list too, and before CacheToDB reads it.
    ZUL_CHECK_BAIL(SetCacheHeaderInfo(static_cast<uint8_t>(count)) != FALSE);
    ZUL_CHECK_BAIL(CacheToDB() != FALSE);
    m_bModified = false;
    bResult = true;
ZUL_EXIT:
    return bResult;
}

// Writes the cache to the files, either completely or only the marked keys. It fails when nothing
// is marked, so Commit filters out that case first. It reads the cache, not the work copy, and can
// therefore serve the upgrade in DBToCache as well.
bool CPrinterDBAccessor::CacheToDB() {
    bool bResult = false;
    uint8_t stHeader = 0;
    // Kept in a local for the clean-up at the end, which must know whether the temporary file was
    // in use.
    const bool whole = m_bUpdateWholeOfDB;
    const std::wstring temp = m_wstrDBFileAbsolutePath + L".tmp";
    ZUL_CHECK_BAIL((m_unUpdatedItem != FLG_UPDATE_NOTHING) || (m_bUpdateWholeOfDB != false));
    ZUL_CHECK_BAIL(GetCacheHeaderInfo(stHeader) != FALSE);
    if (whole) {
        // The new database goes into a file beside the old one and replaces it in one step, so a
        // failure half-way leaves the old database as it was. The settings files come first.
        // The count just committed (the cache may have room for more after a removal).
        int count = stHeader;
        // The profile calls edit a file that exists, so sections from an earlier attempt would
        // otherwise end up in the new database.
        DeleteFileW(temp.c_str());
        wchar_t text[32];
        swprintf(text, 32, L"%d", count);
        BOOL bWrite = WritePrivateProfileStringW(SECTION_BASE, KEY_COUNT, text, temp.c_str());
        ZUL_CHECK_BAIL(bWrite != FALSE);
        bWrite = WritePrivateProfileStringW(SECTION_BASE, KEY_VERSION, L"2", temp.c_str());
        ZUL_CHECK_BAIL(bWrite != FALSE);
        for (int i = 0; i < count; ++i) {
            ZULPrinterInfo stPrinterInfo{};
            ZUL_CHECK_BAIL(GetCachePrinterInfoAt(i, stPrinterInfo) != FALSE);
            // Only the printer's section goes into the temporary file; its settings file is
            // written in place. All keys are written, whatever was marked.
            ZUL_CHECK_BAIL(PrinterInfoToDB(i, stPrinterInfo, 0xFFFFFFFF, true, temp) != false);
        }
        // Three nulls make Windows flush its buffered copy of the file, so that the content is
        // written out before the file is moved.
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, temp.c_str());
        BOOL bMoved = MoveFileExW(temp.c_str(), m_wstrDBFileAbsolutePath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        ZUL_CHECK_BAIL(bMoved != FALSE);
    } else {
        if (m_unUpdatedItem & FLG_UPDATE_COUNT) {
            wchar_t text[32];
            swprintf(text, 32, L"%d", static_cast<int>(stHeader));
            BOOL bWrite = WritePrivateProfileStringW(SECTION_BASE, KEY_COUNT, text, m_wstrDBFileAbsolutePath.c_str());
            ZUL_CHECK_BAIL(bWrite != FALSE);
        }
        if (m_unUpdatedItem & FLG_UPDATE_VERSION) {
            BOOL bWrite = WritePrivateProfileStringW(SECTION_BASE, KEY_VERSION, L"2", m_wstrDBFileAbsolutePath.c_str());
            ZUL_CHECK_BAIL(bWrite != FALSE);
        }
        // Every record changed in the transaction, not only the last one.
        for (size_t i = 0; i < m_vecDirty.size(); ++i) {
            // The marks lie at the same indexes as the records, so i names both the cache slot and
            // the printerN section.
            if (m_vecDirty[i] == FLG_UPDATE_NOTHING) continue;
            ZULPrinterInfo stPrinterInfo{};
            ZUL_CHECK_BAIL(GetCachePrinterInfoAt(static_cast<int>(i), stPrinterInfo) != FALSE);
            ZUL_CHECK_BAIL(PrinterInfoToDB(static_cast<int>(i), stPrinterInfo, m_vecDirty[i], false, m_wstrDBFileAbsolutePath) != false);
        }
    }
    bResult = true;
ZUL_EXIT:
    if (whole && !bResult) DeleteFileW(temp.c_str());  // the old database stays as it was
    // The marks are cleared after a failure too, so a later transaction does not repeat this
    // write.
    m_unUpdatedItem = FLG_UPDATE_NOTHING;
    std::fill(m_vecDirty.begin(), m_vecDirty.end(), FLG_UPDATE_NOTHING);
    m_nUpdatedIndex = -1;
    m_bUpdateWholeOfDB = false;
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, m_wstrDBFileAbsolutePath.c_str());
    return bResult;
}

// Splits a record over two files: queue name, USBID and serial number go into section printerN of
// dbFile, the settings into the file named after the serial number. flags selects the keys, and
// whole writes them all. dbFile is the temporary file during a full rewrite.
bool CPrinterDBAccessor::PrinterInfoToDB(int in_nIndex, const ZULPrinterInfo& in_stPrinterInfo, uint32_t flags, bool whole,
                                         const std::wstring& dbFile) {
    bool bResult = false;
    std::wstring wstrSection;
    std::wstring wstrFilePath;
    const uint32_t settingFlags = FLG_UPDATE_PAPER_TYPE | FLG_UPDATE_PAPER_WIDTH | FLG_UPDATE_PAPER_REMAIN |
                                  FLG_UPDATE_PAPER_MAX_LEN | FLG_UPDATE_BUZZER | FLG_UPDATE_POWER_SAVE | FLG_UPDATE_TIME;
    const ZULPrinterSetting& s = in_stPrinterInfo.stPrinterSetting;
    ZUL_CHECK_BAIL(in_nIndex >= 0);
    if (flags == FLG_UPDATE_NOTHING && !whole) {
        ZUL_LOG(1, "no update.");
        return true;
    }
    wstrSection = SectionName(in_nIndex);
    ZUL_CHECK_BAIL(Write(FLG_UPDATE_QUEUE_NAME, flags, whole, wstrSection.c_str(), KEY_QUEUE_NAME, in_stPrinterInfo.wstrQueueName, dbFile) != false);
    ZUL_CHECK_BAIL(Write(FLG_UPDATE_USBID, flags, whole, wstrSection.c_str(), KEY_USBID, in_stPrinterInfo.wstrUSBID, dbFile) != false);
    ZUL_CHECK_BAIL(Write(FLG_UPDATE_SERIAL_NO, flags, whole, wstrSection.c_str(), KEY_SERIAL, in_stPrinterInfo.wstrSerialNo, dbFile) != false);
    // Stops before the settings file's name is built, so a change of the other keys does not
    // depend on a serial number that fits into a file name.
    if ((flags & settingFlags) == 0 && !whole) return true;
    // A refused serial number fails this call and with it the whole commit.
    ZUL_CHECK_BAIL(CreateDBFileName(in_stPrinterInfo.wstrSerialNo, wstrFilePath) != false);
    ZUL_CHECK_BAIL(WriteInt(FLG_UPDATE_PAPER_TYPE, flags, whole, KEY_PAPER_TYPE, s.nPaperType, wstrFilePath) != false);
    ZUL_CHECK_BAIL(WriteInt(FLG_UPDATE_PAPER_WIDTH, flags, whole, KEY_PAPER_WIDTH, s.nPaperWidth, wstrFilePath) != false);
    ZUL_CHECK_BAIL(WriteInt(FLG_UPDATE_PAPER_REMAIN, flags, whole, KEY_PAPER_REMAIN, s.nPaperRemain, wstrFilePath) != false);
    ZUL_CHECK_BAIL(WriteInt(FLG_UPDATE_PAPER_MAX_LEN, flags, whole, KEY_PAPER_MAX_LEN, s.nPaperMaxLen, wstrFilePath) != false);
    ZUL_CHECK_BAIL(WriteInt(FLG_UPDATE_BUZZER, flags, whole, KEY_BUZZER, s.nBuzzer, wstrFilePath) != false);
    ZUL_CHECK_BAIL(WriteInt(FLG_UPDATE_POWER_SAVE, flags, whole, KEY_POWER_SAVE, s.nPowerSave, wstrFilePath) != false);
    ZUL_CHECK_BAIL(WriteLastNotification(flags, whole, s.tmLastNotification, wstrFilePath) != false);
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, wstrFilePath.c_str());
    bResult = true;
ZUL_EXIT:
    return bResult;
}

// A key that is not marked counts as written, so the caller can chain the calls for all keys and
// stop only at a real failure.
bool CPrinterDBAccessor::Write(uint32_t flag, uint32_t flags, bool whole, const wchar_t* section, const wchar_t* key,
                               const std::wstring& text, const std::wstring& file) {
    if ((flags & flag) == 0 && !whole) return true;
    if (WritePrivateProfileStringW(section, key, text.c_str(), file.c_str())) return true;
    ZUL_LOG_W(1, L"Failed to write. section=%s key=%s value=%s", section, key, text.c_str());
    return false;
}

bool CPrinterDBAccessor::WriteInt(uint32_t flag, uint32_t flags, bool whole, const wchar_t* key, int32_t value,
                                  const std::wstring& file) {
    wchar_t text[32];
    swprintf(text, 32, L"%d", static_cast<int>(value));
    return Write(flag, flags, whole, SECTION_SETTING, key, text, file);
}

// Writes all 64 bits as decimal text, the form that ReadSettings parses.
bool CPrinterDBAccessor::WriteLastNotification(uint32_t flags, bool whole, int64_t value, const std::wstring& file) {
    wchar_t text[32];
    swprintf(text, 32, L"%lld", static_cast<long long>(value));
    return Write(FLG_UPDATE_TIME, flags, whole, SECTION_SETTING, KEY_LAST_NOTIFICATION, text, file);
}

// Builds the name of a printer's settings file: "C:\db\list" and serial number "A12" give
// "C:\db\list_A12.dat". Printers with the same serial number share one file. Loading, saving and
// deleting all use this method, so a changed pattern would no longer find the existing files.
bool CPrinterDBAccessor::CreateDBFileName(const wchar_t* serialNo, std::wstring& out) const {
    bool bResult = false;
    size_t length = 0;
    ZUL_CHECK_BAIL(wcslen(m_wstrDBFileNoExtension.c_str()) > 0);
    ZUL_CHECK_BAIL(serialNo != NULL);
    length = wcslen(serialNo);
    // An empty serial number is refused, since printers without one would all end up with the same
    // file name.
    ZUL_CHECK_BAIL_VALUE((length > 0) && (length < 512), static_cast<int>(length));
    // The serial number becomes part of a file name in the database folder: nothing in it may
    // name another folder, a drive or a stream.
    for (size_t i = 0; i < length; ++i) {
        wchar_t c = serialNo[i];
        ZUL_CHECK_BAIL((c >= 0x20) && (wcschr(L"\\/:*?\"<>|", c) == NULL));
    }
    out = m_wstrDBFileNoExtension + L"_" + serialNo + L".dat";
    // The name must fit a path buffer together with its terminator. out is already filled when
    // this fails, so callers must go by the result.
    ZUL_CHECK_BAIL_VALUE(out.size() < kZULPathBufferSize, static_cast<int>(out.size()));
    bResult = true;
ZUL_EXIT:
    return bResult;
}
