/*
 * Registers windows by printer in a shared table and tells a later window of the same kind which
 * one is already there. MultiExecuteCheck picks the key and the table layout, opens the mapping
 * and lets CheckTable find or add the record; DeleteMapPrinter later makes the same choice again
 * to clear the slot, so it needs the same names and type. The caller keeps the mapping handle
 * between the two calls, because Windows drops a paging-file mapping once its last handle and view
 * are gone.
 */
#include "driver/statusmonitor/utilities/StmMapFile.h"

#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "platform/handles.h"
#include "platform/spooler.h"

#include <winspool.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Both layouts share the name field and the slot offset and differ in record size and slot count,
// so one set of functions serves both.
struct Layout {
    const wchar_t* name;
    size_t recordSize;
    int slots;  // 3 (V5) or 4 (V7)
};
constexpr Layout kV5 = {kStmMapV5, kStmMapRecordV5, 3};
constexpr Layout kV7 = {kStmMapV7, kStmMapRecordV7, 4};

// Slots are 8 bytes each from here: slot 1 lies at 1050, and the three V5 slots end at 1066,
// exactly the record size.
constexpr size_t kSlotOffset = 1042;

// Slot of a window type; -1 for a type the layout has no slot for.
int SlotOf(const Layout& layout, int type) {
    switch (type) {
    // Types 1 and 2 share a slot, so a window of one type finds a registered window of the other.
    case 1: case 2: return 0;
    case 0: return 1;
    case 3: return 2;
    case 5: return layout.slots > 3 ? 3 : -1;
    default: return -1;
    }
}

// Copied with memcpy because the slot offset and the record sizes are not multiples of 8, so the
// value is usually unaligned.
uint64_t GetSlot(const uint8_t* record, int slot) {
    uint64_t v = 0;
    std::memcpy(&v, record + kSlotOffset + 8 * static_cast<size_t>(slot), sizeof(v));
    return v;
}

// A handle is stored in 8 bytes whatever the pointer size, which keeps the record layout equal for
// 32-bit and 64-bit processes.
void SetSlot(uint8_t* record, int slot, HWND window) {
    const uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window));
    std::memcpy(record + kSlotOffset + 8 * static_cast<size_t>(slot), &v, sizeof(v));
}

uint16_t FirstUnit(const uint8_t* record) {
    uint16_t u = 0;
    std::memcpy(&u, record, sizeof(u));
    return u;
}

void SetFirstUnit(uint8_t* record, uint16_t u) { std::memcpy(record, &u, sizeof(u)); }

// The record's name, bounded by its 520 characters (another process wrote it).
std::wstring RecordName(const uint8_t* record) {
    wchar_t name[kStmMapNameChars + 1] = {};
    std::memcpy(name, record, kStmMapNameChars * sizeof(wchar_t));
    name[kStmMapNameChars] = 0;
    return name;
}

// The comparison ignores case, so spellings of a printer name that differ only in case share one
// record.
bool SameName(const uint8_t* record, const wchar_t* keyName) {
    return lstrcmpiW(RecordName(record).c_str(), keyName) == 0;
}

// The table mapped and its lock held, for one walk.
class MappedTable {
public:
    // Check ok() before using Record: it is false when the mutex cannot be created, the wait runs
    // out or the view cannot be mapped.
    MappedTable(HANDLE mapping, const Layout& layout) : m_layout(layout) {
        m_lock.reset(CreateMutexW(nullptr, FALSE, (std::wstring(layout.name) + L"_Lock").c_str()));
        if (!m_lock) return;
        const DWORD wait = WaitForSingleObject(m_lock.get(), kStmMapLockWaitMs);
        // An abandoned mutex still belongs to the waiter, so the walk goes on after its last owner
        // ended without releasing it.
        if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
            // Dropped here so that the destructor does not release a mutex this thread never got.
            m_lock.reset();
            return;
        }
        m_view.reset(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, layout.recordSize * kStmMapRecords));
    }
    ~MappedTable() {
        m_view.reset();  // unmapped before the lock is let go
        if (m_lock) ReleaseMutex(m_lock.get());
    }
    bool ok() const { return static_cast<bool>(m_view); }
    uint8_t* Record(size_t i) { return m_view.as<uint8_t>() + i * m_layout.recordSize; }

private:
    const Layout& m_layout;
    kv::platform::UniqueHandle m_lock;
    kv::platform::UniqueView m_view;
};

// Opens the layout's table or creates it, returning null only when Windows gives no mapping. The
// handle belongs to the caller.
HANDLE CreateMap(const Layout& layout) {
    const DWORD size = static_cast<DWORD>(layout.recordSize * kStmMapRecords);
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, layout.name);
    if (mapping == nullptr) return nullptr;
    // Read straight after the creation, before another call can change it. Only the creator sets
    // the end mark; doing so on an existing table would cut off its records.
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        MappedTable table(mapping, layout);
        // A new mapping is all zeros, which would read as 500 free records without an end. The
        // mark in record 0 makes it an empty table.
        if (table.ok()) SetFirstUnit(table.Record(0), 255);
    }
    return mapping;
}

// Looks for the printer's record and registers own in its slot unless a living window holds it.
// The out window is null except when such a window is found. The lock is held from search to
// store, so no other process using it can add the same printer in between.
int CheckTable(HANDLE mapping, const Layout& layout, const wchar_t* keyName, int type, HWND own, HWND* window) {
    RpcClientTrace(L"enter : CheckMapPrinter");
    if (window != nullptr) *window = nullptr;
    if (keyName == nullptr) return kStmMapFailed;
    MappedTable table(mapping, layout);
    if (!table.ok()) return kStmMapFailed;
    bool ended = false;
    for (size_t i = 0; i < kStmMapRecords; ++i) {
        uint8_t* record = table.Record(i);
        const uint16_t first = FirstUnit(record);
        if (first == 255) {
            ended = true;
            break;
        }
        // A free record is a gap left by a delete, so the search goes on past it to the end mark.
        if (first == 0 || !SameName(record, keyName)) continue;
        const int slot = SlotOf(layout, type);
        // A known printer with a type that has no slot, such as type 5 in the V5 table, counts as
        // shown, but no window is returned.
        if (slot < 0) {
            RpcClientTrace(L"exit : CheckMapPrinter(1)");
            return kStmMapShown;
        }
        const uint64_t held = GetSlot(record, slot);
        // A handle whose window no longer exists, for instance after its process ended without a
        // delete, is replaced as if the slot were empty.
        if (held == 0 || !IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(held)))) {
            SetSlot(record, slot, own);
            RpcClientTrace(held == 0 ? L"exit : CheckMapPrinter(0)[1]" : L"exit : CheckMapPrinter(0)[2]");
            return kStmMapRegistered;
        }
        if (window != nullptr) *window = reinterpret_cast<HWND>(static_cast<uintptr_t>(held));
        RpcClientTrace(L"exit : CheckMapPrinter(1)");
        return kStmMapShown;
    }
    if (!ended) return kStmMapRegistered;  // a full table without an end mark: nothing stored
    // Adding: the first free record, else the end-mark record (moving the mark on).
    uint8_t* target = nullptr;
    for (size_t i = 0; i < kStmMapRecords; ++i) {
        uint8_t* record = table.Record(i);
        const uint16_t first = FirstUnit(record);
        if (first == 0) {
            target = record;
            break;
        }
        if (first == 255) {
            // The mark needs a record of its own, so at most 499 of the 500 can be in use.
            if (i + 1 >= kStmMapRecords) return kStmMapFailed;
            // With records 0 and 1 in use and the mark in 2, the mark goes to 3 and record 2 is
            // filled. A free record 1 would have been taken instead, with the mark left in place.
            SetFirstUnit(table.Record(i + 1), 255);
            target = record;
            break;
        }
    }
    const size_t length = wcslen(keyName);
    // The terminator has to fit too, so the longest name is 519 characters.
    if (target == nullptr || length + 1 > kStmMapNameChars) return kStmMapFailed;
    std::memset(target, 0, layout.recordSize);
    // Storing the name also overwrites the 0 or 255 in the first unit, which is what puts the
    // record in use.
    std::memcpy(target, keyName, (length + 1) * sizeof(wchar_t));
    const int slot = SlotOf(layout, type);
    if (slot >= 0) SetSlot(target, slot, own);
    RpcClientTrace(L"exit : CheckMapPrinter(0)[3]");
    return kStmMapRegistered;
}

// After a result of 2 the mapping is closed.
int Check(HANDLE mapping, const Layout& layout, const wchar_t* keyName, int type, HWND own, HWND* window) {
    const int result = CheckTable(mapping, layout, keyName, type, own, window);
    // The caller's mapping is closed here, as a failed check promises.
    if (result == kStmMapFailed && mapping != nullptr) CloseHandle(mapping);
    return result;
}

// Clears the type's slot and frees the record once no other slot is filled. If the table was
// mapped, the handle stays open and remains the caller's.
void Delete(HANDLE mapping, const Layout& layout, const wchar_t* keyName, int type) {
    const int slot = SlotOf(layout, type);
    if (keyName == nullptr || slot < 0) return;
    MappedTable table(mapping, layout);
    if (!table.ok()) {
        CloseHandle(mapping);  // the caller's mapping: a delete that cannot map the table closes it
        return;
    }
    for (size_t i = 0; i < kStmMapRecords; ++i) {
        uint8_t* record = table.Record(i);
        const uint16_t first = FirstUnit(record);
        if (first == 255) break;
        if (first == 0 || !SameName(record, keyName)) continue;
        bool others = false;
        for (int s = 0; s < layout.slots; ++s)
            if (s != slot && GetSlot(record, s) != 0) others = true;
        // If a V5 record holds a status window in slot 0 and a preferences dialog in slot 1,
        // deleting type 1 keeps the record for the dialog. A freed record gets 0, not 255, since
        // an end mark here would hide the records after it.
        if (!others) SetFirstUnit(record, 0);
        SetSlot(record, slot, nullptr);
        return;
    }
}

// The port name stands in only when the printer name is null or empty. With both missing the
// result may be null, which CheckTable answers with 2.
const wchar_t* KeyName(const wchar_t* printerName, const wchar_t* portName) {
    if ((printerName == nullptr || *printerName == 0) && portName != nullptr && *portName != 0) return portName;
    return printerName;
}

CStmString PrinterDriverName(const wchar_t* printerName) {
    if (printerName == nullptr) return CStmString();
    // Opened and asked through the spooler seam.
    const kv::platform::SpoolerPrinter printer(printerName, PRINTER_ACCESS_USE);
    if (!printer) return CStmString();
    DWORD needed = 0;
    // The first call passes no buffer and only asks for the size. The second fills the structure
    // together with its strings, so pDriverName points into the buffer.
    printer.spooler().GetPrinter(printer.get(), 2, nullptr, 0, &needed);
    if (needed == 0) return CStmString();
    std::vector<BYTE> buffer(needed);
    if (!printer.spooler().GetPrinter(printer.get(), 2, buffer.data(), needed, &needed)) return CStmString();
    return CStmString(reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDriverName);
}

}  // namespace

// The name argument is ignored; the layout's own name is used.
HANDLE CreateMapFileV5(const wchar_t*) { return CreateMap(kV5); }
HANDLE CreateMapFileV7(const wchar_t*) { return CreateMap(kV7); }

int CheckMapPrinter(HANDLE mapping, const wchar_t* keyName, int type, HWND own, HWND* window) {
    return Check(mapping, kV7, keyName, type, own, window);
}
int CheckMapPrinterV5(HANDLE mapping, const wchar_t* keyName, int type, HWND own, HWND* window) {
    return Check(mapping, kV5, keyName, type, own, window);
}
void DeleteMapPrinterV5(HANDLE mapping, const wchar_t* keyName, int type) { Delete(mapping, kV5, keyName, type); }
void DeleteMapPrinterV7(HANDLE mapping, const wchar_t* keyName, int type) { Delete(mapping, kV7, keyName, type); }

bool GetMapFileNameFromDriverKey(const wchar_t* printerName, wchar_t* out) {
    const CStmString driver = PrinterDriverName(printerName);
    if (driver.IsEmpty() || out == nullptr) return false;
    CDatReader reader;
    const CStmString name = reader.GetPrivateRegString(printerName, CStmString(L"Software\\Norda\\Ulvex\\Driver\\") + driver,
                                                       L"MapFileName");
    // A name of 260 characters or more leaves no room for the terminator in out, which must hold
    // MAX_PATH characters. GetMapFileName then falls back to the V5 name.
    if (name.IsEmpty() || name.GetLength() >= MAX_PATH) return false;
    wcscpy(out, name);
    return true;
}

int GetMapFileName(const wchar_t* keyName, wchar_t* out) {
    if (out == nullptr) return 0;
    if (GetMapFileNameFromDriverKey(keyName, out)) return static_cast<int>(wcslen(out));
    wcscpy(out, kStmMapV5);
    return static_cast<int>(wcslen(out));
}

int MultiExecuteCheck(const wchar_t* printerName, const wchar_t* portName, int type, HWND own, HWND* window,
                      HANDLE* mapping) {
    if (mapping == nullptr) return kStmMapFailed;
    *mapping = nullptr;
    const wchar_t* key = KeyName(printerName, portName);
    wchar_t name[MAX_PATH] = {};
    if (GetMapFileName(key, name) == 0) return kStmMapFailed;
    int result = kStmMapFailed;
    HANDLE map = nullptr;
    // The names are compared with regard to case, and the name decides the record size, so a table
    // is not walked with the other layout's step.
    if (wcscmp(name, kStmMapV5) == 0) {
        map = CreateMapFileV5(name);
        // If no mapping can be made the window counts as registered, with a null handle in mapping
        // and nothing stored.
        result = map == nullptr ? kStmMapRegistered : CheckMapPrinterV5(map, key, type, own, window);
    } else if (wcscmp(name, kStmMapV7) == 0) {
        map = CreateMapFileV7(name);
        result = map == nullptr ? kStmMapRegistered : CheckMapPrinter(map, key, type, own, window);
    } else {
        return kStmMapFailed;
    }
    RpcClientTrace(L"exit  : MultiExecuteCheck");
    *mapping = result == kStmMapFailed ? nullptr : map;  // the check closed it
    return result;
}

void DeleteMapPrinter(HANDLE mapping, const wchar_t* printerName, const wchar_t* portName, int type) {
    const wchar_t* key = KeyName(printerName, portName);
    wchar_t name[MAX_PATH] = {};
    if (GetMapFileName(key, name) == 0) return;
    if (wcscmp(name, kStmMapV5) == 0) DeleteMapPrinterV5(mapping, key, type);
    else if (wcscmp(name, kStmMapV7) == 0) DeleteMapPrinterV7(mapping, key, type);
}
