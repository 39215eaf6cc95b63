// The registered-printer database: one record per registered printer (serial number, USB id,
// queue name and the settings the station remembers for it), kept in INI-form files in the
// suite's data folder and mirrored for all processes of the logon in a shared-memory cache that
// a named mutex guards.
//
// Files (under <common app data>\Quintara\KV470\maintenance):
//   ZUL_PrinterIdInfo.dat                 [base] version (2), count; [printer%d] SerialNo, USBID,
//                                         QueueName (version 1 also held the settings there)
//   ZUL_PrinterIdInfo_<serial>.dat        [setting] PaperType ... LastNotification
// Named objects (local to the logon): 0D95D7E1-F165-4602-AD3A-91CF640358D0_KV470_PRINTER_DB_MUTEX,
// ..._BUFFER_HEADER (byte 0: the printer count) and ..._BUFFER_%d (five records each).
//
// Every public operation runs in a transaction of its own; a caller may bracket several in one
// (StartTransaction / EndTransaction(commit)). Transactions nest on one thread; the transactions of
// different threads of a process follow each other, never overlap, so each thread's changes are
// kept. A commit writes every record that changed in the transaction.
#pragma once

#include "platform/handles.h"
#include "common/ZULLocks.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZULPrinterSetting {
    int32_t nPaperType;
    int32_t nPaperWidth;    // 1/360 inch
    int32_t nPaperRemain;   // cm
    int32_t nPaperMaxLen;
    int32_t nBuzzer;
    int32_t nPowerSave;
    int64_t tmLastNotification;
};

// One record, 3104 bytes, the same in memory, in the cache, on x64 and on x86.
struct ZULPrinterInfo {
    wchar_t wstrSerialNo[512];
    wchar_t wstrUSBID[512];
    wchar_t wstrQueueName[512];
    ZULPrinterSetting stPrinterSetting;
};
static_assert(sizeof(wchar_t) == 2, "records hold UTF-16 text");
static_assert(sizeof(ZULPrinterInfo) == 3104, "a printer record is 3104 bytes");
static_assert(offsetof(ZULPrinterInfo, wstrUSBID) == 1024, "USB id at 1024");
static_assert(offsetof(ZULPrinterInfo, wstrQueueName) == 2048, "queue name at 2048");
static_assert(offsetof(ZULPrinterInfo, stPrinterSetting) == 3072, "settings at 3072");
static_assert(offsetof(ZULPrinterInfo, stPrinterSetting.tmLastNotification) == 3096, "last notification at 3096");

// Field-by-field copy: the strings bounded to 512 characters (queue name first), then the numbers.
void ZULCopyPrinterInfo(ZULPrinterInfo& to, const ZULPrinterInfo& from);

// Which items a commit writes.
enum : uint32_t {
    FLG_UPDATE_NOTHING = 0,
    FLG_UPDATE_SERIAL_NO = 0x1,
    FLG_UPDATE_USBID = 0x2,
    FLG_UPDATE_QUEUE_NAME = 0x4,
    FLG_UPDATE_COUNT = 0x8,
    FLG_UPDATE_PAPER_TYPE = 0x10,
    FLG_UPDATE_PAPER_WIDTH = 0x20,
    FLG_UPDATE_PAPER_REMAIN = 0x40,
    FLG_UPDATE_PAPER_MAX_LEN = 0x80,
    FLG_UPDATE_BUZZER = 0x100,
    FLG_UPDATE_POWER_SAVE = 0x200,
    FLG_UPDATE_TIME = 0x400,
    FLG_UPDATE_VERSION = 0x800,
};

// Tests: named objects of the database get this tag behind the model name, so that test programs
// running side by side do not share one cache. Set before the first GetInstance. Without one, a
// test installation (the module's folder root, or else the process's) tags them with a hash of
// its root, so only the machine's own installation uses the untagged names.
void ZULSetPrinterDBObjectTagForTests(const std::wstring& tag);

class CPrinterDBAccessor final {
public:
    // The process's database, created on first use (files loaded into the cache); null when it
    // cannot be created. Nobody deletes it; it is destroyed at process exit.
    static CPrinterDBAccessor* GetInstance();

    int FindPrinterIndex(const wchar_t* queueName);
    int FindPrinterIndexBySerial(const wchar_t* serialNo);
    bool GetPrinterList(std::vector<ZULPrinterInfo>& list);
    bool GetPrinterInfoAt(int index, ZULPrinterInfo& out);
    bool GetPrinterInfo(int index, ZULPrinterInfo& out) { return GetPrinterInfoAt(index, out); }
    bool GetLastNotificationTimeAt(int index, int64_t& out);

    bool SetPaperType(int index, int32_t value);
    bool SetPaperWidth(int index, int32_t value);
    bool SetPaperRemain(int index, int32_t value);
    bool SetPaperMaxLen(int index, int32_t value);
    bool SetBuzzer(int index, int32_t value);
    bool SetPowerSave(int index, int32_t value);
    bool UpdateLastNotificationTimeAt(int index, int64_t value);

    // Adding and removing printers (the printer replacement's operations). Each is a
    // transaction of its own, nested in the caller's when it has one, and marks the whole
    // database for rewriting. A failure on any path ends the transaction it started.
    // Appends the record; false when its queue name is registered already or 255 printers are.
    bool AddPrinterInfo(const ZULPrinterInfo& info);
    // Removes the printer of that queue name and deletes its settings file; false when it is not
    // registered, or when the settings file could not be deleted (the record is removed still).
    bool DeletePrinterInfo(const wchar_t* queueName);
    // Removes the record at the index (the others keep their order).
    bool RemovePrinterInfoAt(int index);

    virtual bool StartTransaction();
    virtual bool EndTransaction(bool commit);

    // The path of a printer's settings file: the database path without extension, "_", the
    // serial number, ".dat". False when the serial number is empty, too long or would name a
    // file outside the database folder.
    bool CreateDBFileName(const wchar_t* serialNo, std::wstring& out) const;

    // Tests: the database file's path.
    const std::wstring& DBFilePath() const { return m_wstrDBFileAbsolutePath; }

    CPrinterDBAccessor(const CPrinterDBAccessor&) = delete;
    CPrinterDBAccessor& operator=(const CPrinterDBAccessor&) = delete;

private:
    struct Deleter;
    struct Cleanup;
    CPrinterDBAccessor();
    ~CPrinterDBAccessor();

    // Thread's own transaction levels: true where that level holds the database mutex (64
    // levels at most; a deeper start holds nothing and fails).
    class TransactionLevels {
    public:
        bool empty() const { return m_depth == 0; }
        bool front() const { return (m_bits & 1u) != 0; }
        bool back() const { return m_overflow == 0 && ((m_bits >> (m_depth - 1)) & 1u) != 0; }
        bool full() const { return m_depth + m_overflow >= 64; }
        void push_back(bool held) {
            if (full()) {
                ++m_overflow;  // counted, never held
                return;
            }
            m_bits = held ? (m_bits | (uint64_t{1} << m_depth)) : (m_bits & ~(uint64_t{1} << m_depth));
            ++m_depth;
        }
        void pop_back() {
            if (m_overflow > 0) --m_overflow; else --m_depth;
        }

    private:
        uint64_t m_bits;
        unsigned m_depth;
        unsigned m_overflow;
    };
    TransactionLevels& Levels();
    bool Usable() const { return m_hMutex && !m_wstrDBFileAbsolutePath.empty(); }

    bool DBToCache();
    bool CacheToDB();
    bool Commit();
    bool CreateCache(int count);
    bool ReleaseCache();
    bool OpenCommonMemory(kv::platform::UniqueView& out, HANDLE& mapping, int number);
    bool GetCacheHeaderInfo(uint8_t& count);
    bool SetCacheHeaderInfo(uint8_t count);
    bool GetCachePrinterInfoAt(int index, ZULPrinterInfo& out);
    bool SetCachePrinterInfoAt(int index, const ZULPrinterInfo& in);
    bool PrinterInfoToDB(int index, const ZULPrinterInfo& info, uint32_t flags, bool whole, const std::wstring& dbFile);
    bool Write(uint32_t flag, uint32_t flags, bool whole, const wchar_t* section, const wchar_t* key, const std::wstring& text,
               const std::wstring& file);
    bool WriteInt(uint32_t flag, uint32_t flags, bool whole, const wchar_t* key, int32_t value, const std::wstring& file);
    bool WriteLastNotification(uint32_t flags, bool whole, int64_t value, const std::wstring& file);
    bool ReadSettings(const std::wstring& file, const wchar_t* section, ZULPrinterSetting& out);

    template <class Read>
    bool ReadTransaction(int index, bool needIndex, Read read);
    template <class T>
    bool SetItem(int index, T ZULPrinterSetting::*field, T value, uint32_t flag);
    std::wstring ObjectName(const wchar_t* item) const;

    ZULPrinterInfo* m_pDataWork = nullptr;
    std::vector<ZULPrinterInfo> m_vecWork;
    uint8_t m_nDataCountWork = 0;
    bool m_bModified = false;
    kv::platform::UniqueHandle m_hMutex;
    std::atomic<int> m_nTransactionDepth{0};
    int m_nCacheCount = 0;
    kv::platform::UniqueHandle m_hMapHeader;
    std::vector<kv::platform::UniqueHandle> m_vecMapBlocks;
    MCCriticalSection m_csCache;
    std::wstring m_wstrDBFileAbsolutePath;
    std::wstring m_wstrDBFileNoExtension;
    int m_nUpdatedIndex = -1;
    uint32_t m_unUpdatedItem = FLG_UPDATE_NOTHING;
    bool m_bUpdateWholeOfDB = false;
    // Items changed per record in the current transaction.
    std::vector<uint32_t> m_vecDirty;

    // Whole transactions of one process follow each other: the outermost start takes this
    // (unnamed, thread-owned) mutex before the database mutex, the outermost end gives it back.
    kv::platform::UniqueHandle m_hProcessLock;
};
