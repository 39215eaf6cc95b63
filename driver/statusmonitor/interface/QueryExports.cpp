// The level-based status and ink queries and the query exports beside them: the status
// monitor's own information, the static ink information, the monitoring period and the ink
// names, the ink status (the cartridge checks' status and chip answers). Each works from the printer named in the call (driver, model id, profile and UI
// resource module found afresh) and keeps those values to itself: the process-wide printer
// information, the common driver key and the string module of other threads' calls are not
// touched.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/acquisition/RyxApi.h"
#include "driver/statusmonitor/alerts/CsicStatusCheck.h"
#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/QueryLock.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "platform/handles.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Negative results of the queries, so that the caller can tell which step failed. kSmall comes
// with the size needed written back, so the call can be repeated with a larger buffer. The values
// -50 for a null pointer and -51 for an empty printer name are written out where they are used.
constexpr int32_t kNoDriver = -52, kNoModel = -54, kNoProfile = -56, kSmall = -57, kNoLibrary = -60,
                  kNoStatusChannel = -61, kOtherModel = -55, kWrongModelAnswer = -1, kNoColour = -68, kNoRegistry = -69, kNoUiModule = -71, kLocked = -72;

// The colour table: colour id, its bit in a colour code, the string id of its name.
struct ColourRow {
    int32_t id;
    uint32_t bit;
    UINT stringId;
};
// The row with id -1 ends the table. The bit cannot be computed from the id: 12 is 0x1000, but 13
// has the top bit and 14 goes on with 0x2000. Id 99 has a name but no bit.
constexpr ColourRow kColours[] = {
    {0, 0x1, 34100},     {1, 0x2, 34101},    {2, 0x4, 34102},     {3, 0x8, 34103},      {4, 0x10, 34104},
    {5, 0x20, 34105},    {6, 0x40, 34106},   {7, 0x80, 34107},    {8, 0x100, 34108},    {9, 0x200, 34109},
    {10, 0x400, 34110},  {11, 0x800, 34111}, {12, 0x1000, 34112}, {13, 0x80000000, 34113}, {14, 0x2000, 34114},
    {15, 0x4000, 34115}, {99, 0, 34199},     {-1, 0, 0},
};

// Gives 0 both for an unknown id and for 99, so 0 means "no colour code" to the callers.
// ColourBit(14) gives 0x2000.
uint32_t ColourBit(int32_t id) {
    for (const ColourRow& row : kColours) {
        if (row.id == -1) break;
        if (row.id == id) return row.bit;
    }
    return 0;
}

// What a query finds out about the printer it names.
struct QueryPrinter {
    CStmString printer, driver, key, model, profile, uiResource;
    // Set only when this object started the registry layer, so a layer that was already running is
    // left open.
    bool closeRegistry = false;
    kv::platform::UniqueModule uiModule;

    ~QueryPrinter() {
        // Done by hand because members are destroyed only after this body ends, which would be
        // after the Close below.
        uiModule.reset();  // before the registry layer closes
        if (closeRegistry) VantryRegistry::Close();
    }

    // Fills the fields in the order they depend on each other: the driver gives the key, the key
    // the model, both together the profile. It stops at the first failure with that step's code,
    // and the destructor still closes a layer started here.
    int32_t Prepare(const wchar_t* name, bool needProfile, bool needUiResource) {
        printer = name;
        if (!VantryRegistry::IsInitialized()) {
            if (VantryRegistry::Initialize(1, name) < 0) return kNoRegistry;
            closeRegistry = true;
        }
        CreatePrinterDependInfoManager(name, nullptr);
        wchar_t found[MAX_PATH] = {};
        if (!GetPrinterDriverName(name, found, MAX_PATH) || found[0] == 0) return kNoDriver;
        driver = found;
        key = CStmString(kStmDriverKeyPrefix) + driver;
        CDatReader reader;
        model = reader.GetPrivateRegString(name, key, L"ModelID");
        if (model.IsEmpty()) return kNoModel;
        // The UI resource request also demands the profile, so PrGetInkName, which asks only for
        // the resource, can still fail with kNoProfile.
        if (needProfile || needUiResource) {
            wchar_t path[MAX_PATH] = {};
            if (!GetProfilePath(path, driver, model, name) || path[0] == 0) return kNoProfile;
            profile = path;
        }
        if (needUiResource) {
            wchar_t path[MAX_PATH] = {};
            CMultiLangCtrl lmw(name, driver, model);
            // A resource path that is not found is no error yet: uiResource stays empty and
            // LoadUiModule then answers kNoUiModule.
            if (lmw.GetUiResourcePath(path, MAX_PATH, driver, model, name)) uiResource = path;
        }
        return 0;
    }

    int32_t LoadUiModule() {
        if (uiResource.IsEmpty()) return kNoUiModule;
        // Loaded as a data file: strings and other resources can be read, but no code of the
        // module runs.
        uiModule.reset(LoadLibraryExW(uiResource, nullptr, LOAD_LIBRARY_AS_DATAFILE));
        return uiModule ? 0 : kNoUiModule;
    }
};

CStmString ProfileText(const wchar_t* section, const wchar_t* key, const wchar_t* profile, DWORD room) {
    // room counts characters without the terminator. With 31 the buffer has 32, and the API cuts
    // longer text to 31 and ends it with a null.
    std::wstring value(room + 1, L'\0');
    GetPrivateProfileStringW(section, key, L"", &value[0], room + 1, profile);
    return CStmString(value.c_str());
}

// The pointer leads into the manager's own tables, not to a copy, so callers must not free it.
// They turn a null into kNoDriver.
const CPrinterDependTables* TablesOf(const wchar_t* printer) {
    const CPrinterDependInfoManager* manager = CreatePrinterDependInfoManager(printer, nullptr);
    return manager != nullptr ? &manager->Tables() : nullptr;
}

int32_t InkRows(const CPrinterDependTables& tables) {
    const int32_t n = tables.InkCountMax();
    // Keeps the count within 0 to 20: -3 becomes 0 and 25 becomes 20. The callers multiply it by
    // an unsigned size, where a negative count would turn into a huge one.
    return n < 0 ? 0 : (n > 20 ? 20 : n);
}

// The model check of 16.106, with the acquisition's context naming the printer when none does.
int32_t CheckModel(const QueryPrinter& q) {
    CStmContext& context = StmContext();
    // Names already in the context are kept, and names set here stay after the call. Both callers
    // hold the query lock when they come here.
    if (context.printerName.IsEmpty()) {
        context.printerName = q.printer;
        context.driverName = q.driver;
    }
    return CheckModelID(q.printer, q.model);
}

}  // namespace

int WINAPI PrGetStmSpec(LPCWSTR FriendlyName, DWORD Level, DWORD* lpdwSupportLevel, void* lpData, DWORD* lpdwData) {
    if (FriendlyName != nullptr && *FriendlyName != 0) CreatePrinterDependInfoManager(FriendlyName, nullptr);
    const int32_t checked = CheckLevelArguments(FriendlyName, Level, lpdwSupportLevel, lpData, lpdwData);
    if (checked != 0) return checked;
    // The size is tested before the data pointer, so a caller can pass null with size 0 to learn
    // the size needed. Only a null pointer with a sufficient size ends in -50 further down.
    if (*lpdwData < sizeof(StmMonitorInfo)) {
        *lpdwData = sizeof(StmMonitorInfo);
        return kSmall;
    }
    QueryPrinter q;
    const int32_t prepared = q.Prepare(FriendlyName, true, false);
    if (prepared != 0) return prepared;
    StmMonitorInfo info{};
    info.dwTimeOut = 20;
    const CStmString version = ProfileText(q.model, L"QYWVER", q.profile, 31);
    // wcsncpy writes no terminator when it cuts the text, so the end comes from info having been
    // zeroed. Up to 31 characters are read but 15 kept.
    std::wcsncpy(info.szVersion, version, 15);
    const CStmString name = ProfileText(q.model, L"DRVNAME", q.profile, 259);
    std::wcsncpy(info.szDriverName, name, 259);
    const UINT items = GetPrivateProfileIntW(L"CSIC", L"IInum", 0, q.profile);
    info.byCsicSupport = items != 0 ? 1 : 0;
    // Only the low byte is kept, while the support flag above is taken from the full number: 256
    // would give support 1 and 0 items.
    info.byCsicItems = static_cast<BYTE>(items);
    info.byMaintenanceTanks = static_cast<BYTE>(GetPrivateProfileIntW(q.model, L"MaintenanceTankNum", 0, q.profile));
    if (lpData == nullptr) return -50;
    std::memcpy(lpData, &info, sizeof(info));
    return 0;
}

// Answers from the printer's dependency tables, so it needs no QueryPrinter, UI module or query
// lock. Each record gathers the table rows of one ink slot.
int WINAPI PrGetStaticInkInfo(LPCWSTR FriendlyName, DWORD Level, DWORD* lpdwSupportLevel, void* lpData,
                              DWORD* lpdwData) {
    const int32_t checked = CheckLevelArguments(FriendlyName, Level, lpdwSupportLevel, lpData, lpdwData);
    if (checked != 0) return checked;
    const CPrinterDependTables* tables = TablesOf(FriendlyName);
    if (tables == nullptr) return kNoDriver;
    if (tables->colorNotify.empty()) return -99;
    const int32_t inks = InkRows(*tables);
    const DWORD needed = static_cast<DWORD>(sizeof(StaticInkInfo) * inks);
    if (*lpdwData < needed) {
        *lpdwData = needed;
        return kSmall;
    }
    std::vector<StaticInkInfo> rows(static_cast<size_t>(inks));
    CPrnInkInfo ink;
    for (int32_t i = 0; i < inks; ++i) {
        std::wstring name;
        for (const STM_COLOR_NOTIFY& row : tables->colorNotify) {
            if (row.nSlot == -1) break;
            // Several rows may share a slot, so the search goes on after a match. Rows with colour
            // ids 0 and 2 in one slot give the code 0x1 | 0x4 = 0x5 and two names joined by a
            // slash.
            if (row.nSlot != i) continue;
            rows[i].dwColorCode |= ColourBit(row.nValue1);
            const CStmString code = ink.GetCartInkCode(FriendlyName, row.wDefaultCartridgeCode, i);
            if (!name.empty()) name += L"/";
            name += code.c_str();
        }
        // A joined name longer than 19 characters is cut; the zeroed record supplies the
        // terminator.
        std::wcsncpy(rows[i].szName, name.c_str(), 19);
    }
    if (lpData == nullptr) return -50;
    // With no inks needed is 0 and data() of the empty vector may be null, so the copy is left
    // out.
    if (needed != 0) std::memcpy(lpData, rows.data(), needed);
    return 0;
}

// The channel is opened only to learn whether the printer is networked; the period itself comes
// from the driver's registry key. Both outputs are written at the very end, so a failed call
// leaves them unchanged.
int WINAPI PrGetStmMonitorTimer(LPCWSTR printer, int32_t* network, int32_t* seconds) {
    CStmTrace trace(L"PrGetStmMonitorTimer");
    if (printer == nullptr || network == nullptr || seconds == nullptr) return -50;
    if (*printer == 0) return -51;
    QueryPrinter q;
    const int32_t prepared = q.Prepare(printer, false, false);
    if (prepared == kNoRegistry) trace.Trace(L"Error VantryRegistry::Initialize\n");
    if (prepared != 0) return prepared;
    CStmQueryLock lock;
    if (!lock.Acquire()) {
        trace.Trace(L"Multi RYXAPI error : thread = %#x\n", GetCurrentThreadId());
        return kLocked;
    }
    const int32_t model = CheckModel(q);
    if (model < 0) return model;
    bool networked = false;
    {
        // The block ends the channel object before the registry values are read.
        CRyxApiChannel channels(1, printer, 0);
        if (!channels.Enabled()) {
            trace.Trace(L"error : channel is disable\n");
            return kNoLibrary;
        }
        uint32_t kind = 0;
        // kind keeps the channel that was selected when the loop breaks, and is 0 when the list
        // ran out. The test after the loop relies on this.
        for (int i = 0; (kind = CRyxApiChannel::EnumStatusChannel(i)) != 0; ++i)
            if (channels.SelectChannel(kind, 3) == 1) break;
        if (kind == 0) return kNoStatusChannel;
        if (channels.OpenChannel() <= 0) return kNoStatusChannel;
        // Bit 0x8000 of the selected entry's mode marks a network connection and decides which of
        // the two timers is returned.
        networked = (channels.SelectedEntry().wMode & 0x8000) != 0;
        channels.CloseChannel();
    }
    CDatReader reader;
    CStmString local = reader.GetPrivateRegString(printer, q.key, L"LocalMonitoringTimer");
    CStmString remote = reader.GetPrivateRegString(printer, q.key, L"NetworkMonitoringTimer");
    // Defaults for missing values: 10 for a local printer, 30 for a networked one. They do not
    // cover text that is present but not a number, which wcstol turns into 0.
    if (local.IsEmpty()) local = L"10";
    if (remote.IsEmpty()) remote = L"30";
    *network = networked ? 1 : 0;
    *seconds = static_cast<int32_t>(std::wcstol(networked ? remote : local, nullptr, 10));
    return 0;
}

// Turns a colour code into the names of its set bits, in table order and joined by slashes: 0x5
// gives the strings 34100 and 34102. The length counts characters, including the terminator.
int WINAPI PrGetInkName(LPCWSTR printer, DWORD colorCode, wchar_t* name, DWORD* length) {
    if (printer == nullptr || length == nullptr) return -50;
    if (*printer == 0) return -51;
    QueryPrinter q;
    int32_t result = q.Prepare(printer, false, true);
    if (result == 0) result = q.LoadUiModule();
    if (result != 0) return result;
    std::wstring names;
    uint32_t bits = colorCode;
    for (const ColourRow& row : kColours) {
        if (row.id == -1) break;
        // Rows without a bit, such as id 99, can never match a code and are passed over.
        if (row.bit == 0 || (bits & row.bit) == 0) continue;
        CStmString text;
        text.LoadString(row.stringId, q.uiModule.get());
        if (!names.empty()) names += L"/";
        names += text.c_str();
        bits &= ~row.bit;
    }
    // Unknown bits are ignored as long as one known bit is set; only a code without any known bit
    // fails.
    if (names.empty()) return kNoColour;
    // Two one-letter names joined by a slash need 4 characters. As this comes before the null test
    // on name, a null name with length 0 is a valid way to ask for the size.
    if (*length < names.size() + 1) {
        *length = static_cast<DWORD>(names.size() + 1);
        return kSmall;
    }
    if (name == nullptr) return -50;
    std::wmemcpy(name, names.c_str(), names.size() + 1);
    return 0;
}

// ---- Ink status ------------------------------------------------------------------------------

namespace {

// The colour code and name of ink i from row i of the colour-notification table: only when that
// row holds the ink's colour number (its cartridge code's low byte); else none.
void InkColour(const CPrinterDependTables& tables, const wchar_t* printer, int32_t i, uint8_t colourNumber,
               DWORD* code, wchar_t* name) {
    *code = 0;
    // Both outputs are cleared first, so every early return below means "no colour, no name". The
    // caller's name buffer must hold 20 characters, since index 19 is written at the end.
    name[0] = 0;
    // The cast turns a negative index into a very large one, so this single test refuses both
    // ends.
    if (static_cast<size_t>(i) >= tables.colorNotify.size()) return;
    const STM_COLOR_NOTIFY& row = tables.colorNotify[static_cast<size_t>(i)];
    // The row is taken by position, not searched by slot as in PrGetStaticInkInfo. A default code
    // of 0x1203 matches only the colour number 0x03.
    if (row.nSlot == -1 || (row.wDefaultCartridgeCode & 0xFF) != colourNumber) return;
    *code = ColourBit(row.nValue1);
    if (*code == 0) return;
    CPrnInkInfo ink;
    const CStmString text = ink.GetCartInkCode(printer, row.wDefaultCartridgeCode, i);
    std::wcsncpy(name, text, 19);
    name[19] = 0;
}

// The model check's answer, the lock and the UI module of one ink query.
struct InkQuery {
    QueryPrinter q;
    // Declared after q and so destroyed before it: the lock object is gone by the time the UI
    // module is unloaded and the registry layer closed.
    CStmQueryLock lock;

    // A negative result is a failure; zero or more lets the query go on. The lock is taken after
    // the local lookups, so an unknown printer is refused without it, but before the model check,
    // which uses the shared context.
    int32_t Begin(const wchar_t* printer, CStmTrace& trace) {
        int32_t result = q.Prepare(printer, true, true);
        if (result == 0) result = q.LoadUiModule();
        if (result != 0) return result;
        if (!lock.Acquire()) {
            trace.Trace(L"Multi RYXAPI error : thread = %#x\n", GetCurrentThreadId());
            return kLocked;
        }
        return CheckModel(q);
    }
};

}  // namespace

// The caller passes a record holding pointers and sizes for two further buffers, inks and tanks.
// Sizes that are too small are answered before the cartridge check starts, so asking for them
// costs only the preparation and the model check.
int WINAPI PrGetInkStatus(LPCWSTR FriendlyName, DWORD Level, DWORD* lpdwSupportLevel, void* lpData, DWORD* lpdwData) {
    CStmTrace trace(L"PrGetInkStatus");
    const int32_t checked = CheckLevelArguments(FriendlyName, Level, lpdwSupportLevel, lpData, lpdwData);
    if (checked != 0) return checked;
    InkQuery query;
    const int32_t begun = query.Begin(FriendlyName, trace);
    if (begun < 0) return begun;
    const CPrinterDependTables* tables = TablesOf(FriendlyName);
    if (tables == nullptr) return kNoDriver;
    const int32_t inks = InkRows(*tables);
    const DWORD tanks = static_cast<DWORD>(GetPrivateProfileIntW(query.q.model, L"MaintenanceTankNum", 0, query.q.profile));
    auto* record = static_cast<InkStatusInfo*>(lpData);
    // Each tank takes two bytes, its level and its state.
    const DWORD inkBytes = static_cast<DWORD>(sizeof(IcStatus) * inks), tankBytes = 2 * tanks;
    if (record == nullptr) {
        if (*lpdwData >= sizeof(InkStatusInfo)) return -50;
        *lpdwData = sizeof(InkStatusInfo);
        return kSmall;
    }
    // A record smaller than its 40 bytes is not read or written past the size given.
    const bool whole = *lpdwData >= sizeof(InkStatusInfo);
    if (!whole || record->dwInkSize < inkBytes || record->dwTankSize < tankBytes) {
        *lpdwData = sizeof(InkStatusInfo);
        if (whole) {
            record->dwInkSize = inkBytes;
            record->dwTankSize = tankBytes;
        }
        return kSmall;
    }
    CsicStatusCheck check;
    // The handle is only lent. check is declared after query and so destroyed before the module is
    // unloaded.
    check.m_hResource = query.q.uiModule.get();
    const int32_t result = check.CheckPrnStatus(FriendlyName, 0);
    if (result != 0) {
        trace.Trace(L"error CsicStatusCheck::CheckPrnStatus\n");
        return result;
    }
    if (record->pInk == nullptr) return -50;
    const CPrinterStatus* status = check.Status();
    // Zeroed, so that without a status the rows report 0 for condition, remaining ink and
    // capacity.
    uint8_t remain[kCsicCartridgeMax] = {}, capacity[kCsicCartridgeMax] = {}, condition[kCsicCartridgeMax] = {},
            colour[kCsicCartridgeMax] = {};
    if (status != nullptr) {
        status->GetInkStatus(kInkLetters, remain, kCsicCartridgeMax);
        status->GetInkStatus(kInkExtraValues, capacity, kCsicCartridgeMax);
        status->GetInkStatus(kInkStates, condition, kCsicCartridgeMax);
        status->GetInkStatus(kInkCodes, colour, kCsicCartridgeMax);
    }
    int32_t logo[kCsicCartridgeMax] = {};
    check.GetLogoResult(logo);
    const int32_t count = std::min<int32_t>(tables->inkCount, kCsicCartridgeMax);
    for (int32_t i = 0; i < count; ++i) {
        IcStatus row{};
        // 255 means the check was not carried out. Otherwise 0 stands for a logo result of 1, and
        // 1 for any other result.
        row.byGenuine = check.m_bDone == 0 ? 255 : (logo[i] == 1 ? 0 : 1);
        row.byCondition = condition[i];
        row.byRemain = remain[i];
        row.byCapacity = capacity[i];
        InkColour(*tables, FriendlyName, i, colour[i], &row.dwColorCode, row.szName);
        std::memcpy(&record->pInk[i], &row, sizeof(row));
    }
    if (record->pTank != nullptr && record->dwTankSize >= 2) {
        // The number of pairs follows the caller's buffer, not the profile's tank count. A size of
        // 5 gives 2 pairs, and 4 is reported back.
        const DWORD n = record->dwTankSize / 2;
        // The status is asked for two tanks at most, so these start values remain for the rest:
        // with room for three, the third reads level 255 and state 0.
        std::vector<uint8_t> levels(n, 255), states(n, 0);
        uint8_t pair[2] = {255, 255};
        if (status != nullptr && status->GetMaintenanceTankState(0, pair, 2) == 1)
            for (DWORD t = 0; t < n && t < 2; ++t) levels[t] = pair[t];
        // Cleared because the buffer still holds the levels, which must not be taken for states if
        // the next call fills only part of it.
        pair[0] = pair[1] = 0;
        if (status != nullptr && status->GetMaintenanceTankState(1, pair, 2) == 1)
            for (DWORD t = 0; t < n && t < 2; ++t) states[t] = pair[t];
        for (DWORD t = 0; t < n; ++t) {
            // Levels and states are interleaved: tank 1 has its level at byte 2 and its state at
            // byte 3.
            record->pTank[2 * t] = levels[t];
            record->pTank[2 * t + 1] = states[t];
        }
        record->dwTankSize = 2 * n;
    }
    record->bCsicResult = check.m_bDone != 0 ? 1 : 0;
    // Reports the bytes filled, not the room offered. A negative count skips the loop above and
    // must not enter the unsigned product here.
    record->dwInkSize = static_cast<DWORD>(sizeof(IcStatus) * (count < 0 ? 0 : count));
    // Cleared first, so a short or missing serial leaves zeroes behind it. One that fills the
    // field has no terminator.
    std::memset(record->bySerial, 0, sizeof(record->bySerial));
    if (status != nullptr && status->HasReply() && status->Reply().Count1F != 0)
        std::memcpy(record->bySerial, status->Reply().Data1F,
                    std::min<size_t>(status->Reply().Count1F, sizeof(record->bySerial)));
    return 0;
}

// Takes the same steps as PrGetInkStatus, but checks through CsicIIStatusCheck and adds logo, date
// and name from the cartridge records. There is no tank part.
int WINAPI PrGetInkStatusEx(LPCWSTR FriendlyName, DWORD Level, DWORD* lpdwSupportLevel, void* lpData,
                            DWORD* lpdwData) {
    CStmTrace trace(L"PrGetInkStatusEx");
    const int32_t checked = CheckLevelArguments(FriendlyName, Level, lpdwSupportLevel, lpData, lpdwData);
    if (checked != 0) return checked;
    InkQuery query;
    const int32_t begun = query.Begin(FriendlyName, trace);
    // Only the model check's -1 is translated, to -55; other failures, such as -72 for the lock,
    // pass through unchanged.
    if (begun < 0) return begun == kWrongModelAnswer ? kOtherModel : begun;
    const CPrinterDependTables* tables = TablesOf(FriendlyName);
    if (tables == nullptr) return kNoDriver;
    const int32_t rows = InkRows(*tables);
    const DWORD rowBytes = static_cast<DWORD>(sizeof(IcStatusEx) * rows);
    auto* record = static_cast<InkStatusInfoEx*>(lpData);
    if (record == nullptr) {
        if (*lpdwData >= sizeof(InkStatusInfoEx)) return -50;
        *lpdwData = sizeof(InkStatusInfoEx);
        return kSmall;
    }
    const bool whole = *lpdwData >= sizeof(InkStatusInfoEx);
    if (!whole || record->dwSize < rowBytes) {
        *lpdwData = sizeof(InkStatusInfoEx);
        if (whole) record->dwSize = rowBytes;
        return kSmall;
    }
    CsicIIStatusCheck check(query.q.profile);
    check.m_hResource = query.q.uiModule.get();
    // The inner check has a resource handle of its own, so it is set separately from the outer
    // one.
    check.m_StatusCheck.m_hResource = query.q.uiModule.get();
    const int32_t result = check.CheckComInkStatus(FriendlyName, 0, 0, 0);
    if (result != 0) {
        trace.Trace(L"error CsicIIStatusCheck::CheckComInkStatus\n");
        return result;
    }
    if (record->pRows == nullptr) return -50;
    const CPrinterStatus* status = check.m_StatusCheck.Status();
    uint8_t colour[kCsicCartridgeMax] = {};
    if (status != nullptr) status->GetInkStatus(kInkCodes, colour, kCsicCartridgeMax);
    int32_t logo[kCsicCartridgeMax] = {};
    check.GetLogoResult(logo);
    std::vector<CsicCartridgeInfo> chips(static_cast<size_t>(std::max<int32_t>(tables->inkCount, 0)));
    // Only an answer of 1 counts. Otherwise the rows still get their genuine flag and colour code,
    // while logo, date and name stay blank.
    const bool haveChips = !chips.empty() && check.GetCartridgeRecords(chips.data(), tables->inkCount) == 1;
    std::vector<IcStatusEx> out(static_cast<size_t>(rows));
    // Three limits apply at once: the chip records, the fixed logo and colour arrays, and the
    // output rows. Rows beyond the count are returned zeroed.
    const int32_t count = std::min<int32_t>(std::min<int32_t>(tables->inkCount, kCsicCartridgeMax), rows);
    for (int32_t i = 0; i < count; ++i) {
        IcStatusEx& row = out[static_cast<size_t>(i)];
        // There is no 255 for "not checked" here, so an unchecked cartridge also reads 1;
        // bCsicResult tells whether anything was tested.
        row.byGenuine = logo[i] == 1 ? 0 : 1;
        if (haveChips) {
            const CsicCartridgeInfo& chip = chips[static_cast<size_t>(i)];
            std::wcsncpy(row.Logo, chip.strLogo.c_str(), 19);
            row.byYear = chip.byProductYear;
            row.byMonth = chip.byProductMonth;
            const CStmString name = check.GetCartridgeName(chip);
            std::wcsncpy(row.szName, name, 19);
        }
        wchar_t unused[20];
        // Only the colour code is wanted from this call, as the name comes from the chip record.
        InkColour(*tables, FriendlyName, i, colour[i], &row.dwColorCode, unused);
        // A cartridge without a colour code loses its name as well, but keeps its logo and date.
        if (row.dwColorCode == 0) row.szName[0] = 0;
    }
    record->bCsicResult = check.m_nTestedCount > 0 ? 1 : 0;
    record->dwSize = rowBytes;
    // The rows are built aside and copied in one go, so a failed call leaves pRows untouched. The
    // record's size was tested against rowBytes above, so the copy fits the size the caller
    // stated.
    if (rowBytes != 0) std::memcpy(record->pRows, out.data(), rowBytes);
    return 0;
}
