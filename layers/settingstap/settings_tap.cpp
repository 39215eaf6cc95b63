// The settings-API tap: every export of the driver settings API, forwarded to the driver's own
// settings module (the configuration module beside the tap, the module QYSET64 / QYSET32 forward
// to), with a call log, failures injected on request and calls held for a while of the clock on
// request. It answers nothing of its own: a call
// not failed on request reaches the real module and its answer is handed back as it is. The
// function table of a printer binding is handed out as a copy whose custom function (word 23)
// and table-item set function (word 10) pass through the tap too. See README.md.
#include "layers/settingstap/settings_tap_control.h"
#include "driver/ui/api/QRMYotApi.h"
#include "driver/ui/api/QyddCommands.h"
#include "platform/clock.h"
#include "platform/handles.h"

#include <windows.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// An answer given in place of the real module's. A positive count is the number of calls still to
// fail, and the entry is erased when it reaches 0, so a stored 0 can only mean that there is no
// limit.
struct Failure {
    int32_t code;
    int32_t count;  // 0: every call
};

// real belongs to the settings module, handedOut is owned here and is what the caller holds. Pairs
// are not erased, not even by SettingsTapReset, so a copy still in a caller's hands outlives a
// reset.
struct Tables {
    YotFunctionTable* real;
    std::unique_ptr<YotFunctionTable> handedOut;
};

// lock guards all the other members. It is not recursive, so a function holding it must not call
// Log, Injected, Real or another helper that takes it. It is not held while a real entry runs or a
// hold waits, so calls from several threads can overlap.
struct State {
    std::mutex lock;
    kv::platform::UniqueModule target;
    // Set before the one load attempt, so a failed load is not tried again: later calls find
    // target empty at once.
    bool tried = false;
    std::map<std::string, Failure> failures;
    std::map<std::string, uint32_t> holds;  // the next call of the function waits so long first
    int32_t held = 0;                       // calls waiting in a hold now
    std::vector<std::string> calls;
    // The real table of each owning instance (word 0) and the copy handed out for it.
    std::map<void*, Tables> tables;
};

State& Tap()
{
    static auto* state = new State();  // for the life of the process (callers may outlive statics)
    return *state;
}

// Supplied by the linker. Its address is the base of the module this code is linked into, which
// serves as that module's HMODULE, so Real can find the tap's own folder without a DllMain that
// saves the handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

// The real module's export, loading the module at the first call (never under the loader lock).
FARPROC Real(const char* name)
{
    State& s = Tap();
    // Held across the load, so a second thread's first call waits for the result instead of
    // finding tried set and target still empty.
    std::lock_guard<std::mutex> lock(s.lock);
    if (!s.tried) {
        s.tried = true;
        wchar_t self[MAX_PATH] = {};
        const DWORD n = GetModuleFileNameW(reinterpret_cast<HMODULE>(&__ImageBase), self, MAX_PATH);
        std::wstring path(self, n);
        path = path.substr(0, path.find_last_of(L"\\/") + 1) + kv::layers::kSettingsTapTarget;
        s.target.reset(LoadLibraryW(path.c_str()));
    }
    // A module that did not load and an export it does not have both give nullptr, so Forward
    // answers YOTERROR_NOINSTANCE for either.
    return s.target ? GetProcAddress(s.target.get(), name) : nullptr;
}

std::string Format(const char* format, va_list args)
{
    // vsnprintf cuts the text at 511 characters and still terminates it. Printer names and paths
    // are joined to the log line as std::string, so this limit does not apply to them.
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    return text;
}

void Log(const std::string& line)
{
    State& s = Tap();
    std::lock_guard<std::mutex> lock(s.lock);
    s.calls.push_back(line);
}

// The failure asked for this function's call, or 0.
int32_t Injected(const char* function)
{
    State& s = Tap();
    std::lock_guard<std::mutex> lock(s.lock);
    auto found = s.failures.find(function);
    if (found == s.failures.end()) return 0;
    // Copied out before the next line, where an erase would leave found dangling.
    const int32_t code = found->second.code;
    // With a count of 2, the first call leaves 1, the second reaches 0 and erases the entry, and
    // the third finds nothing and goes to the module. A stored 0 fails the first test, so that
    // entry stays.
    if (found->second.count > 0 && --found->second.count == 0) s.failures.erase(found);
    return code;
}

// A hold asked for this function's call: the call first waits its time of the clock (a test's
// advance ends it, as it ends any wait of the system's).
void Hold(const char* function)
{
    State& s = Tap();
    uint32_t ms = 0;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        auto found = s.holds.find(function);
        if (found == s.holds.end()) return;
        ms = found->second;
        // Spent before the wait begins: another thread calling the same function meanwhile finds
        // no hold and goes straight on.
        s.holds.erase(found);
        ++s.held;
    }
    // Waits without the lock, otherwise SettingsTapHeld and each other call through the tap would
    // block until the wait ended.
    kv::platform::SleepMs(ms);
    std::lock_guard<std::mutex> lock(s.lock);
    --s.held;
}

std::string Narrow(const wchar_t* text)
{
    // A null name is logged as (null), which keeps it apart from an empty one. Characters outside
    // ASCII become one '?' per UTF-16 unit, so a surrogate pair gives two.
    if (text == nullptr) return "(null)";
    std::string out;
    for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// One call: logged with its arguments and result; a failure asked for answers in the module's
// place, a module that could not be loaded answers YOTERROR_NOINSTANCE.
template <typename Fn, typename... Args>
int32_t Forward(const char* name, const std::string& arguments, Args... args)
{
    // The hold comes before the failure lookup, so a failure asked for while the call waits still
    // applies to it, and a call can be both held and failed.
    Hold(name);
    int32_t rc = Injected(name);
    if (rc == 0) {
        // Fn must be the export's exact signature and calling convention. The cast through void*
        // is unchecked, and calling with a wrong type is undefined behaviour.
        auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(Real(name)));
        rc = fn ? fn(args...) : YOTERROR_NOINSTANCE;
    }
    // Written after the answer is known, so overlapping calls appear in the order they finish. The
    // arguments text was built before the call and shows the input. An injected code looks the
    // same as one from the module.
    Log(std::string(name) + (arguments.empty() ? "" : " ") + arguments + " -> " + std::to_string(rc));
    return rc;
}

std::string Args(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    return text;
}

// ---- The function table -------------------------------------------------------------------

constexpr int kSetTableItemWord = 10;  // entries[] holds words 1-22

// Finds the real table by the instance its word 0 names. The copy keeps that word, so the pointer
// a caller passes back leads here; an unknown one gives nullptr, which the callers turn into
// YOTERROR_NOTSUPPORTED.
YotFunctionTable* RealTable(void* owner)
{
    State& s = Tap();
    std::lock_guard<std::mutex> lock(s.lock);
    auto found = s.tables.find(owner);
    return found == s.tables.end() ? nullptr : found->second.real;
}

// Takes the place of the real custom function in the copied table. It has no table argument, so
// userData is the only link to the real one: the caller must pass the table's own userData, as the
// real function expects.
int32_t YOT_API TapCustomFunction(int32_t functionId, int32_t subId, int32_t valueSize, void* value, int32_t reserved,
                                  void* reservedPointer, void* userData)
{
    int32_t first = 0;
    // Read before the call, so the log shows what was passed in even if the function writes to
    // value. A null or shorter value is logged as 0; memcpy avoids any demand on alignment.
    if (value != nullptr && valueSize >= 4) std::memcpy(&first, value, 4);
    int32_t rc = Injected("Custom");
    if (rc == 0) {
        YotFunctionTable* real = RealTable(userData);
        rc = real && real->customFunction
                 ? real->customFunction(functionId, subId, valueSize, value, reserved, reservedPointer, userData)
                 : YOTERROR_NOTSUPPORTED;
    }
    Log(Args("Custom %d %d %d -> %d", functionId, subId, first, rc));
    return rc;
}

int32_t YOT_API TapSetTableItem(int32_t tableItem, const void* slot, void* instance)
{
    int32_t first = 0;
    // No size comes with slot, so a slot that is not null must have at least 4 readable bytes.
    if (slot != nullptr) std::memcpy(&first, slot, 4);
    int32_t rc = Injected("SetTableItem");
    if (rc == 0) {
        YotFunctionTable* real = RealTable(instance);
        // entries starts at word 1, because word 0 is userData, so word 10 is entries[9].
        auto fn = real ? reinterpret_cast<YotSetTableItemFn>(real->entries[kSetTableItemWord - 1]) : nullptr;
        rc = fn ? fn(tableItem, slot, instance) : YOTERROR_NOTSUPPORTED;
    }
    Log(Args("SetTableItem %d %d -> %d", tableItem, first, rc));
    return rc;
}

// The copy of a real table the caller gets: the same words, words 10 and 23 the tap's.
YotFunctionTable* HandOut(YotFunctionTable* real)
{
    if (real == nullptr) return nullptr;
    State& s = Tap();
    std::lock_guard<std::mutex> lock(s.lock);
    // One copy per instance. Binding the same instance again refreshes that copy in place, so a
    // pointer handed out earlier stays valid and sees the new words.
    Tables& t = s.tables[real->userData];
    if (!t.handedOut) t.handedOut = std::make_unique<YotFunctionTable>();
    t.real = real;
    *t.handedOut = *real;
    // Replaced only where the real table has an entry. A word that is null in the real table stays
    // null in the copy, so a caller testing for the function decides as it would without the tap.
    if (real->customFunction) t.handedOut->customFunction = TapCustomFunction;
    if (real->entries[kSetTableItemWord - 1])
        t.handedOut->entries[kSetTableItemWord - 1] = reinterpret_cast<void*>(TapSetTableItem);
    // The copy lives on the heap behind a unique_ptr, so its address does not change when the map
    // gains other instances.
    return t.handedOut.get();
}

// The flagged items of a settings record: " item <n> <value>" each, in slot order.
template <typename Settings>
std::string FlaggedItems(const Settings* settings)
{
    // Turns a slot's position into its item number, as the two differ: slot 3 holds item 2, slot 5
    // item 7 and slot 10 item 3. If YOT_SETTINGS_SLOTS grew, slots not listed here would be logged
    // as item 0.
    static const int32_t kItems[YOT_SETTINGS_SLOTS] = {1, 4, 5, 2, 6, 7, 8, 9, 10, 11, 3, 13, 14, 15, 16, 17, 12, 0, 19};
    std::string out;
    if (settings == nullptr) return "(null)";
    for (int k = 0; k < YOT_SETTINGS_SLOTS; ++k) {
        const auto& slot = settings->stItem[k];
        // Only a flag of exactly 1 counts; any other value leaves the slot out of the log, though
        // the record still goes to the module whole.
        if (slot.lSetFlag != 1) continue;
        // The space goes between items only: slots 0 and 5 flagged with values 3 and 2 give "item
        // 1 3 item 7 2".
        if (!out.empty()) out += ' ';
        out += Args("item %d %d", kItems[k], slot.lValue);
        // A user-defined page says nothing without its measures, so width and height follow the
        // value, as in " 2100x2970".
        if (kItems[k] == 2 && slot.lValue == kYotUserDefinedPage)
            out += Args(" %dx%d", slot.stPaperSize.lWidth, slot.stPaperSize.lHeight);
    }
    return out;
}

// A wide DEVMODE's sizes and paper: "<dmSize>+<dmDriverExtra> paper <dmPaperSize>".
std::string DevmodeArgs(const void* devmode)
{
    if (devmode == nullptr) return "(null)";
    DEVMODEW dm{};
    // Stops after dmPaperSize, the first 80 bytes, so a caller's block need not be a full
    // DEVMODEW. The rest of dm stays zero. An A4 DEVMODE of 220 bytes with 1000 driver bytes is
    // logged as "220+1000 paper 9".
    std::memcpy(&dm, devmode, offsetof(DEVMODEW, dmPaperSize) + sizeof dm.dmPaperSize);  // no further
    return Args("%u+%u paper %d", static_cast<unsigned>(dm.dmSize), static_cast<unsigned>(dm.dmDriverExtra),
                static_cast<int>(dm.dmPaperSize));
}

}  // namespace

extern "C" {

// ---- The settings API ----------------------------------------------------------------------

int32_t YOT_API YOT_CreateInstance(YotHandle* handle, int32_t version)
{
    // Only the version is logged. The handle is an address that changes from run to run, so
    // leaving it out lets a test compare whole lines.
    return Forward<int32_t(YOT_API*)(YotHandle*, int32_t)>("YOT_CreateInstance", Args("%d", version), handle, version);
}
int32_t YOT_API YOTPreset_CreateInstance(YotHandle* handle, int32_t version)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, int32_t)>("YOTPreset_CreateInstance", Args("%d", version), handle,
                                                           version);
}
void YOT_API YOT_DisposeInstance(YotHandle* handle)
{
    // Does not go through Forward: there is no result to log or to replace, so this call can be
    // neither failed nor held. The line is written before the call and has no arrow.
    Log("YOT_DisposeInstance");
    auto fn = reinterpret_cast<void(YOT_API*)(YotHandle*)>(reinterpret_cast<void*>(Real("YOT_DisposeInstance")));
    if (fn) fn(handle);
}
int32_t YOT_API YOT_PrinterSpecifies(YotHandle* handle, YOT_PRINTERTYPE* type, const char* printer)
{
    const int32_t rc = Forward<int32_t(YOT_API*)(YotHandle*, YOT_PRINTERTYPE*, const char*)>(
        "YOT_PrinterSpecifies", printer ? printer : "(null)", handle, type, printer);
    // On success the caller's record is pointed at the copy, so later calls through the table pass
    // the tap. After a failure, injected or real, the record is left as it is.
    if (rc == 0 && type) type->YOT_EXFUNCPTR_PRINTERSPECIFIES = HandOut(type->YOT_EXFUNCPTR_PRINTERSPECIFIES);
    return rc;
}
int32_t YOT_API YOT_PrinterSpecifiesW(YotHandle* handle, YOT_PRINTERTYPEW* type, const wchar_t* printer)
{
    const int32_t rc = Forward<int32_t(YOT_API*)(YotHandle*, YOT_PRINTERTYPEW*, const wchar_t*)>(
        "YOT_PrinterSpecifiesW", Narrow(printer), handle, type, printer);
    if (rc == 0 && type) type->YOT_EXFUNCPTR_PRINTERSPECIFIES = HandOut(type->YOT_EXFUNCPTR_PRINTERSPECIFIES);
    return rc;
}
int32_t YOT_API YOT_SetToDriver(YotHandle* handle)
{
    return Forward<int32_t(YOT_API*)(YotHandle*)>("YOT_SetToDriver", "", handle);
}
int32_t YOT_API YOT_GetDevMode(YotHandle* handle, void* buffer, int32_t* size)
{
    // A null buffer is logged as "size", otherwise "copy", which tells the two steps of asking for
    // the length and then fetching the data apart.
    return Forward<int32_t(YOT_API*)(YotHandle*, void*, int32_t*)>("YOT_GetDevMode", buffer ? "copy" : "size", handle,
                                                                   buffer, size);
}
int32_t YOT_API YOT_GetDevModeW(YotHandle* handle, void* buffer, int32_t* size)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, void*, int32_t*)>("YOT_GetDevModeW", buffer ? "copy" : "size", handle,
                                                                   buffer, size);
}
int32_t YOT_API YOT_SetDevMode(YotHandle* handle, const void* devmode)
{
    // Logged without details: DevmodeArgs reads the wide layout, and in the ANSI one the device
    // name takes 32 bytes instead of 64, so the later fields lie elsewhere.
    return Forward<int32_t(YOT_API*)(YotHandle*, const void*)>("YOT_SetDevMode", "", handle, devmode);
}
int32_t YOT_API YOT_SetDevModeW(YotHandle* handle, const void* devmode)
{
    // The arguments text is built before Forward runs, so the DEVMODE is read even when the call
    // is about to be failed.
    return Forward<int32_t(YOT_API*)(YotHandle*, const void*)>("YOT_SetDevModeW", DevmodeArgs(devmode), handle, devmode);
}
int32_t YOT_API YOT_GetPrintingInfo(YotHandle* handle, void* info)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, void*)>("YOT_GetPrintingInfo", "", handle, info);
}
int32_t YOT_API YOT_GetPrintingInfoW(YotHandle* handle, void* info)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, void*)>("YOT_GetPrintingInfoW", "", handle, info);
}
int32_t YOT_API YOT_PrintDialog(YotHandle* handle, int32_t* result)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, int32_t*)>("YOT_PrintDialog", "", handle, result);
}
int32_t YOT_API YOT_SetData(YotHandle* handle, char* alert, const YotSettingsA* settings)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, char*, const YotSettingsA*)>("YOT_SetData", FlaggedItems(settings),
                                                                              handle, alert, settings);
}
int32_t YOT_API YOT_SetDataW(YotHandle* handle, wchar_t* alert, const YotSettingsW* settings)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, wchar_t*, const YotSettingsW*)>(
        "YOT_SetDataW", FlaggedItems(settings), handle, alert, settings);
}
int32_t YOT_API YOT_GetData(YotHandle* handle, char* alert, YotSettingsA* settings)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, char*, YotSettingsA*)>("YOT_GetData", "", handle, alert, settings);
}
int32_t YOT_API YOT_GetDataW(YotHandle* handle, wchar_t* alert, YotSettingsW* settings)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, wchar_t*, YotSettingsW*)>("YOT_GetDataW", "", handle, alert, settings);
}
int32_t YOT_API YOT_GetRange(YotHandle* handle, YotRangeA* range)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, YotRangeA*)>("YOT_GetRange", "", handle, range);
}
int32_t YOT_API YOT_GetRangeW(YotHandle* handle, YotRangeW* range)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, YotRangeW*)>("YOT_GetRangeW", "", handle, range);
}
int32_t YOT_API YOT_GetString(YotHandle* handle, char* text, int32_t kind, int32_t value)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, char*, int32_t, int32_t)>("YOT_GetString", Args("%d %d", kind, value),
                                                                           handle, text, kind, value);
}
int32_t YOT_API YOT_GetStringW(YotHandle* handle, wchar_t* text, int32_t kind, int32_t value)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, wchar_t*, int32_t, int32_t)>(
        "YOT_GetStringW", Args("%d %d", kind, value), handle, text, kind, value);
}
int32_t YOT_API YOT_ExtendedCommand(YotHandle* handle, int32_t command, int32_t recordSize, void* record,
                                    int32_t reserved, void* reservedPointer)
{
    // The record goes through unread; the log has its size but not its content.
    return Forward<int32_t(YOT_API*)(YotHandle*, int32_t, int32_t, void*, int32_t, void*)>(
        "YOT_ExtendedCommand", Args("%d %d", command, recordSize), handle, command, recordSize, record, reserved,
        reservedPointer);
}
int32_t YOT_API YOTPreset_PrinterSpecifies(YotHandle* handle, YOT_PRINTERTYPE* type, const char* printer)
{
    const int32_t rc = Forward<int32_t(YOT_API*)(YotHandle*, YOT_PRINTERTYPE*, const char*)>(
        "YOTPreset_PrinterSpecifies", printer ? printer : "(null)", handle, type, printer);
    // A preset binding hands out a function table too. Without this swap, custom calls made
    // through it would bypass the log and the injected failures.
    if (rc == 0 && type) type->YOT_EXFUNCPTR_PRINTERSPECIFIES = HandOut(type->YOT_EXFUNCPTR_PRINTERSPECIFIES);
    return rc;
}
int32_t YOT_API YOTPreset_PrinterSpecifiesW(YotHandle* handle, YOT_PRINTERTYPEW* type, const wchar_t* printer)
{
    const int32_t rc = Forward<int32_t(YOT_API*)(YotHandle*, YOT_PRINTERTYPEW*, const wchar_t*)>(
        "YOTPreset_PrinterSpecifiesW", Narrow(printer), handle, type, printer);
    if (rc == 0 && type) type->YOT_EXFUNCPTR_PRINTERSPECIFIES = HandOut(type->YOT_EXFUNCPTR_PRINTERSPECIFIES);
    return rc;
}
int32_t YOT_API YOTPreset_SelectPreset(YotHandle* handle, int32_t* count, const char* path, void* filter)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, int32_t*, const char*, void*)>(
        "YOTPreset_SelectPreset", path ? path : "(null)", handle, count, path, filter);
}
int32_t YOT_API YOTPreset_SelectPresetW(YotHandle* handle, int32_t* count, const wchar_t* path, void* filter)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, int32_t*, const wchar_t*, void*)>("YOTPreset_SelectPresetW",
                                                                                   Narrow(path), handle, count, path, filter);
}
int32_t YOT_API YOTPreset_GetPresetOfIndex(YotHandle* handle, YotPresetInfo* info, int32_t number)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, YotPresetInfo*, int32_t)>("YOTPreset_GetPresetOfIndex",
                                                                           Args("%d", number), handle, info, number);
}
int32_t YOT_API YOTPreset_GetPresetOfIndexW(YotHandle* handle, YotPresetInfoW* info, int32_t number)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, YotPresetInfoW*, int32_t)>("YOTPreset_GetPresetOfIndexW",
                                                                            Args("%d", number), handle, info, number);
}
int32_t YOT_API YOTPreset_SetPresetOfIndex(YotHandle* handle, int32_t number, int32_t orientation)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, int32_t, int32_t)>(
        "YOTPreset_SetPresetOfIndex", Args("%d %d", number, orientation), handle, number, orientation);
}
int32_t YOT_API YOTPreset_GetPresetOfPresetID(YotHandle* handle, YotPresetInfo* info, int32_t id)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, YotPresetInfo*, int32_t)>("YOTPreset_GetPresetOfPresetID",
                                                                           Args("%d", id), handle, info, id);
}
int32_t YOT_API YOTPreset_GetPresetOfPresetIDW(YotHandle* handle, YotPresetInfoW* info, int32_t id)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, YotPresetInfoW*, int32_t)>("YOTPreset_GetPresetOfPresetIDW",
                                                                            Args("%d", id), handle, info, id);
}
int32_t YOT_API YOTPreset_SetPresetOfPresetID(YotHandle* handle, int32_t id, int32_t orientation)
{
    return Forward<int32_t(YOT_API*)(YotHandle*, int32_t, int32_t)>(
        "YOTPreset_SetPresetOfPresetID", Args("%d %d", id, orientation), handle, id, orientation);
}

// ---- The driver-data command API -----------------------------------------------------------

int32_t YOT_API QYDD_Open(void* data)
{
    return Forward<int32_t(YOT_API*)(void*)>("QYDD_Open", "", data);
}
int32_t YOT_API QYDD_Close(void* data)
{
    return Forward<int32_t(YOT_API*)(void*)>("QYDD_Close", "", data);
}
int32_t YOT_API QYDD_GetOrgDevMode(void* data, void* devmode)
{
    return Forward<int32_t(YOT_API*)(void*, void*)>("QYDD_GetOrgDevMode", "", data, devmode);
}
int32_t YOT_API QYDD_GetDrivInfo(void* data, QYDD_DRIVINFO* info)
{
    return Forward<int32_t(YOT_API*)(void*, QYDD_DRIVINFO*)>("QYDD_GetDrivInfo", "", data, info);
}
int32_t YOT_API QYDD_GetCmdLevel(void* data, int32_t command)
{
    return Forward<int32_t(YOT_API*)(void*, int32_t)>("QYDD_GetCmdLevel", Args("%d", command), data, command);
}
int32_t YOT_API QYDD_GetData(void* data, int32_t command, intptr_t argument)
{
    // argument is forwarded at full pointer width but not logged, so two calls with one command
    // and one result give identical lines.
    return Forward<int32_t(YOT_API*)(void*, int32_t, intptr_t)>("QYDD_GetData", Args("%d", command), data, command,
                                                                argument);
}
int32_t YOT_API QYDD_SetData(void* data, int32_t command, intptr_t argument)
{
    return Forward<int32_t(YOT_API*)(void*, int32_t, intptr_t)>("QYDD_SetData", Args("%d", command), data, command,
                                                                argument);
}
int32_t YOT_API QYDD_GetRange(void* data, int32_t command, intptr_t argument)
{
    return Forward<int32_t(YOT_API*)(void*, int32_t, intptr_t)>("QYDD_GetRange", Args("%d", command), data, command,
                                                                argument);
}

// ---- Control -------------------------------------------------------------------------------

void __cdecl SettingsTapReset(void)
{
    State& s = Tap();
    std::lock_guard<std::mutex> lock(s.lock);
    // Only the requests and the log go. tables must stay for callers still holding copies, and
    // held must stay because each waiting call takes its own 1 off when it wakes; zeroing it would
    // drive it negative.
    s.failures.clear();
    s.holds.clear();
    s.calls.clear();
}

void __cdecl SettingsTapFail(const char* function, int32_t code, int32_t count)
{
    if (function == nullptr) return;
    State& s = Tap();
    std::lock_guard<std::mutex> lock(s.lock);
    // Injected uses 0 for "no failure", so a failure with code 0 could not be told from none; here
    // it withdraws the request instead.
    if (code == 0) {
        s.failures.erase(function);
        return;
    }
    // Replaces an earlier request for the same function, with whatever count it had left. A
    // negative count becomes 0, no limit. The name is not checked, so a misspelt one simply never
    // matches.
    s.failures[function] = Failure{code, count < 0 ? 0 : count};
}

void __cdecl SettingsTapHold(const char* function, uint32_t ms)
{
    if (function == nullptr) return;
    State& s = Tap();
    std::lock_guard<std::mutex> lock(s.lock);
    if (ms == 0) s.holds.erase(function);
    else s.holds[function] = ms;
}

int32_t __cdecl SettingsTapHeld(void)
{
    State& s = Tap();
    std::lock_guard<std::mutex> lock(s.lock);
    // Raised before the wait starts and lowered after it ends, so 1 can also mean a call that is
    // just about to sleep.
    return s.held;
}

int32_t __cdecl SettingsTapCallCount(void)
{
    State& s = Tap();
    std::lock_guard<std::mutex> lock(s.lock);
    // Calls still held or running in the module are not counted yet, as Forward logs them when
    // they finish.
    return static_cast<int32_t>(s.calls.size());
}

int32_t __cdecl SettingsTapGetCall(int32_t index, char* text, int32_t size)
{
    State& s = Tap();
    std::lock_guard<std::mutex> lock(s.lock);
    // A logged line starts with a function name, so a length of 0 can only mean an index out of
    // range.
    if (index < 0 || static_cast<size_t>(index) >= s.calls.size()) return 0;
    const std::string& line = s.calls[static_cast<size_t>(index)];
    // lstrcpynA copies at most size - 1 characters and terminates. A line of 20 characters with
    // size 8 gives 7 characters, while 20 is still returned.
    if (text != nullptr && size > 0) lstrcpynA(text, line.c_str(), size);
    return static_cast<int32_t>(line.size());
}

int32_t __cdecl SettingsTapForwarding(void)
{
    // Asking for an export triggers the load if no call has done so yet. It adds no line to the
    // log.
    return Real("YOT_CreateInstance") != nullptr ? 1 : 0;
}

}  // extern "C"
