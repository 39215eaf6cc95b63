// Job-data exports the job-control module binds by name: the page geometry of a job
// (DRVUIGetJobDataEx2), its UI data (DRVUIGetUIData2), the pre-print status flags
// (DRVUIGetPrePrintStatus), the full file name of a colour profile (DRVUIGetICCName), the ink-set record (DRVUIGetInkSet), the UI-registry defaults
// (DRVUIGetUIRegDefault, DRVUISetUIRegDefault) and the extended functions (DRVUIExFunc1). Each builds its own settings object
// and destroys it before it returns.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <new>
#include <set>

#include "driver/gd/bandout/job_blocks.h"
#include "driver/ui/jobblocks/ExchangeBlocks.h"
#include "driver/ui/modeldata/CBidi.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/ExchangeExports.h"
#include "driver/ui/system/JobBlockInputs.h"
#include "driver/ui/system/PrinterStatusItems.h"
#include "driver/ui/system/PrintLogInfo.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/system/RegistryHelpers.h"
#include "driver/ui/system/VirtualizedAppData.h"
#include "platform/handles.h"

namespace {

constexpr std::size_t kProfileNameChars = 260;   // a profile name: at most 259 characters
constexpr std::size_t kInkSetBytes = 64;

}  // namespace

using namespace kv::driversystem;

// The job's geometry and UI data -------------------------------------------------------------

namespace {

// Offsets of the job-data record (2132 bytes) and the UI-data record (42 bytes).
constexpr std::size_t kJobDataMargins = 4, kJobDataExtent = 540, kJobDataAdjustments = 544, kJobDataLayoutKind = 560,
                      kJobDataPositioned = 564, kJobDataPaperId = 568;
constexpr std::size_t kUiDataBytes = 42;

void PutDword(void* record, std::size_t at, std::int32_t v) { std::memcpy(static_cast<std::uint8_t*>(record) + at, &v, 4); }

void PutMargins(void* record, std::size_t at, const kv::jobblocks::Margins& m) {
    PutDword(record, at, m.left);
    PutDword(record, at + 4, m.top);
    PutDword(record, at + 8, m.right);
    PutDword(record, at + 12, m.bottom);
}

// The printer opened by name (default access) and the settings object of the DEVMODE.
struct JobSettingsOf {
    kv::platform::UniquePrinter printer;
    std::unique_ptr<kv::driverui::CData> data;
    JobSettingsOf(const DEVMODEW* devMode, const wchar_t* printerName) {
        HANDLE h = nullptr;
        if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &h, nullptr)) return;
        printer.reset(h);
        data = MakeSettings(printer.get(), devMode, true);
    }
};

constexpr std::size_t kJobDataNames[3] = {570, 1090, 1610};
constexpr std::size_t kNameChars = 260;

// The job's source, media and paper names from the UI resource module of the queue (its own
// driver name, not the DEVMODE's), each cut to 259 characters; empty when a string is missing.
struct JobNames {
    std::wstring text[3];
};
JobNames ReadJobNames(kv::driverui::CData& data, HANDLE printer, const wchar_t* printerName) {
    JobNames names;
    JobNameIds ids;
    ReadJobNameIds(data, &ids);
    const std::wstring driver = QueueDriverName(printer);
    if (driver.empty() || !printerName) return names;
    kv::driverui::CQYRes resources(printerName, driver.c_str(), printer);
    if (ids.source >= 0) names.text[0] = resources.LoadUiString(ids.source);
    if (ids.media >= 0) names.text[1] = resources.LoadUiString(ids.media);
    if (ids.paper >= 0) names.text[2] = resources.LoadUiString(ids.paper);
    else names.text[2].assign(ids.userPaperName.begin(), ids.userPaperName.end());
    for (std::wstring& t : names.text)
        if (t.size() > kNameChars - 1) t.resize(kNameChars - 1);
    return names;
}

void PutName(void* record, std::size_t at, const std::wstring& name) {
    auto* out = reinterpret_cast<wchar_t*>(static_cast<std::uint8_t*>(record) + at);
    std::wmemset(out, 0, kNameChars);
    std::wmemcpy(out, name.data(), std::min(name.size(), kNameChars - 1));
}

}  // namespace

extern "C" int WINAPI DRVUIGetJobDataEx2(const DEVMODEW* devMode, void* record, const wchar_t* printerName) {
    if (!record) return 1;
    std::int32_t version = 0;
    std::memcpy(&version, record, 4);
    if (version != 1 && version != 2) return 1;
    JobSettingsOf job(devMode, printerName);
    if (!job.data) return 1;
    if (version == 2) {
        const JobNames names = ReadJobNames(*job.data, job.printer.get(), printerName);
        for (int i = 0; i < 3; ++i) PutName(record, kJobDataNames[i], names.text[i]);
        return 1;
    }
    kv::jobblocks::JobDataInputs in;
    ReadJobDataInputs(*job.data, &in);
    kv::jobblocks::JobDataGeometry g;
    if (!kv::jobblocks::ComputeJobDataGeometry(in, &g)) return 1;   // no resolution: untouched
    PutMargins(record, kJobDataMargins, g.margins);
    PutDword(record, kJobDataExtent, g.extent);
    PutMargins(record, kJobDataAdjustments, g.adjustments);
    PutDword(record, kJobDataLayoutKind, g.layoutKind);
    PutDword(record, kJobDataPositioned, g.positioned);
    std::memcpy(static_cast<std::uint8_t*>(record) + kJobDataPaperId, &g.paperId, 2);
    return 1;
}

extern "C" int WINAPI DRVUIGetUIData2(const DEVMODEW* devMode, void* record, const void*, const wchar_t* printerName) {
    if (!record) return 1;
    JobSettingsOf job(devMode, printerName);
    if (!job.data) return 1;
    kv::jobblocks::JobDataInputs in;
    ReadJobDataInputs(*job.data, &in);
    std::memset(record, 0, kUiDataBytes);
    PutMargins(record, 0, kv::jobblocks::ComputeUiDataMargins(in));
    return 1;
}

// The pre-print status ------------------------------------------------------------------------

namespace {

// "STMSetting" of the printer: present and its value.
bool ReadStmSetting(HANDLE printer, std::uint32_t* value) {
    DWORD type = 0, needed = 0, v = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(L"STMSetting"), &type, reinterpret_cast<BYTE*>(&v), sizeof v, &needed) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return false;
    *value = v;
    return true;
}

StatusMonitorSetting StmOf(HANDLE printer) {
    StatusMonitorSetting stm;
    stm.present = ReadStmSetting(printer, &stm.value);
    return stm;
}

// Printer-status objects function 8 made; function 9 frees only those.
std::mutex g_statusLock;
std::set<kv::modeldata::CBidi*> g_statusObjects;

// Function 8: the status refresh and the rules with the caller's or a new printer-status object,
// and the job's layout kind, positioning flag and paper id. (The names need the resource
// module's strings: they stay empty.)
int CollectPrePrintStatus(const DrvUiPrePrintRequest* request, DrvUiPrePrintStatus* out) {
    if (!request || !request->printer || !out) return 999;
    std::unique_ptr<kv::driverui::CData> data =
        MakeSettings(request->printer, static_cast<const DEVMODEW*>(request->devMode), true);
    if (!data) return 999;
    void* status = request->status;
    if (!status) {
        kv::driverui::Text printer, driver;
        if (!data->GetPrinterAndDriverName(printer, driver)) return 999;
        auto* made = new (std::nothrow) kv::modeldata::CBidi(kv::modeldata::SystemModelHost(), driver, printer, nullptr);
        if (!made) return 999;
        std::lock_guard<std::mutex> lock(g_statusLock);
        g_statusObjects.insert(made);
        status = made;
    }
    // The status refresh with that object: the flags it produces.
    const StatusMonitorSetting stm = StmOf(request->printer);
    std::uint32_t flags = 0;
    if (stm.present && stm.value == 1) {
        ClearStatusItems(data.get());
        flags = UpdatePrePrintFlags(*data, stm);
    } else {
        kv::modeldata::InkRecord ink{};
        PrePrintStatusRecord prePrint{};
        RefreshPrinterStatusItemsFromBidi(*data, stm, ink, prePrint, *static_cast<kv::modeldata::CBidi*>(status), flags);
    }
    kv::jobblocks::JobDataInputs in;
    ReadJobDataInputs(*data, &in);
    kv::jobblocks::JobDataGeometry g;
    const bool geometry = kv::jobblocks::ComputeJobDataGeometry(in, &g);
    std::memset(out, 0, kDrvUiPrePrintStatusBytes);
    out->flags = flags;
    out->status = status;
    if (geometry) {
        out->layoutKind = g.layoutKind;
        out->positioned = g.positioned;
        out->paperId = g.paperId;
    }
    kv::driverui::Text printerName, driverName;
    if (data->GetPrinterAndDriverName(printerName, driverName)) {
        const std::wstring name(printerName.begin(), printerName.end());
        const JobNames names = ReadJobNames(*data, request->printer, name.c_str());
        for (int i = 0; i < 3; ++i)
            std::wmemcpy(out->names[i], names.text[i].data(), std::min(names.text[i].size(), kNameChars - 1));
    }
    return 1;
}

// Function 9.
int DestroyPrinterStatus(void* status) {
    auto* bidi = static_cast<kv::modeldata::CBidi*>(status);
    {
        std::lock_guard<std::mutex> lock(g_statusLock);
        if (!bidi || g_statusObjects.erase(bidi) != 1) return 999;
    }
    delete bidi;
    return 1;
}

}  // namespace

// The refresh and the rules over the settings' own flag word; the settings keep their word.
extern "C" DWORD WINAPI DRVUIGetPrePrintStatus(const DEVMODEW* devMode, HANDLE printer) {
    if (!printer) return 0;
    std::unique_ptr<kv::driverui::CData> data = MakeSettings(printer, devMode, true);
    if (!data) return 0;
    const std::uint32_t own = data->GetPrePrintFlags();
    const StatusMonitorSetting stm = StmOf(printer);
    RefreshPrePrintStatus(*data, stm);
    const std::uint32_t flags = UpdatePrePrintFlags(*data, stm);
    data->SetPrePrintFlags(own);
    return flags;
}

extern "C" int WINAPI DRVUIGetICCName(const DEVMODEW* devMode, HANDLE printer, wchar_t* out, DWORD size,
                                      const wchar_t* name) {
    if (!printer || !out || size == 0 || !name) return 0;
    std::size_t n = 0;
    while (n < kProfileNameChars && name[n]) ++n;
    if (n == 0 || n == kProfileNameChars) return 0;   // empty, or longer than a profile name
    std::unique_ptr<kv::driverui::CData> data = MakeSettings(printer, devMode, true);
    if (!data) return 0;
    kv::driverui::Text resolved(name, name + n);
    if (!data->ResolveProfileFileName(resolved)) return 0;
    // A name that does not fit is no answer: the caller gets nothing rather than a cut path.
    if (resolved.size() + 1 > size) return 0;
    std::memcpy(out, resolved.c_str(), (resolved.size() + 1) * sizeof(wchar_t));
    return 1;
}

extern "C" int WINAPI DRVUIGetInkSet(const DEVMODEW*, void* record, const wchar_t* printerName) {
    if (!record || !printerName) return 1;
    kv::platform::UniquePrinter printer;
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &h, nullptr)) return 1;
    printer.reset(h);
    std::memset(record, 0, kInkSetBytes);
    return 1;
}

// The UI-registry defaults ----------------------------------------------------------------------

namespace {

constexpr int kUiRegDefaultHeader = 1024;        // the header; the DEVMODE follows it for the set
constexpr std::size_t kUiRegDefaultRead = 32;    // what the get writes
constexpr std::uint16_t kItemPlaten = 121, kItemSilent = 127, kItemMessageFlags = 120;
constexpr std::uint32_t kMessageFlagMask = 0xE02E113E;

std::uint32_t ItemDword(kv::driverui::CData& data, std::uint16_t item) {
    std::uint32_t v = 0;
    return data.Registry().GetItemDword(item, v) == 0 ? v : 0;
}

}  // namespace

extern "C" int WINAPI DRVUIGetUIRegDefault(const DEVMODEW* devMode, HANDLE printer, void* record) {
    if (!devMode || !printer) return 0;
    if (!record) return kUiRegDefaultHeader;
    std::unique_ptr<kv::driverui::CData> data = MakeSettings(printer, devMode, true);
    if (!data) return 0;
    DWORD type = 0, needed = 0, stm = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(L"STMSetting"), &type, reinterpret_cast<BYTE*>(&stm), sizeof stm,
                        &needed) != ERROR_SUCCESS || type != REG_DWORD)
        stm = 0;
    const std::uint32_t words[kUiRegDefaultRead / 4] = {
        1, 1, stm, ItemDword(*data, kItemPlaten), ItemDword(*data, kItemSilent), data->GetRegistryItem276(),
        data->GetRegistryItem277(), ItemDword(*data, kItemMessageFlags) & kMessageFlagMask};
    std::memcpy(record, words, sizeof words);
    return kUiRegDefaultHeader;
}

extern "C" int WINAPI DRVUISetUIRegDefault(HANDLE printer, const void* record) {
    if (!printer || !record) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    std::uint32_t words[7] = {};
    std::memcpy(words, bytes, sizeof words);
    if (words[0] != 1) return 0;
    std::unique_ptr<kv::driverui::CData> data = MakeSettings(printer, nullptr, true);
    if (!data) return 0;
    // The record's DEVMODE is taken as one from outside: checked and brought into the model's
    // ranges before it becomes the printer's.
    if (!data->ImportDevMode(bytes + kUiRegDefaultHeader, 1016)) return 0;
    if (!data->SetPrinterDevMode(*data->GetDevModeBlock())) return 0;
    kv::driverui::CData::StatusMonitorSettings settings{};
    settings.dwStmSetting = words[2];
    settings.dwPlatenSetting = words[3];
    settings.dwItem127 = words[4];
    settings.dwAutoBinDefMedia = words[5];
    settings.dwAutoBinDefSize = words[6];
    return data->WriteStatusMonitorSetting(&settings) ? 1 : 0;
}

// DRVUIExFunc1 ---------------------------------------------------------------------------------

namespace {

constexpr int kExFailed = 999;
constexpr std::size_t kDeviceStringBytes = 520;

void FreeGlobal(void* p) {
    if (!p) return;
    if (HGLOBAL h = GlobalHandle(p)) {
        GlobalUnlock(h);
        GlobalFree(h);
    }
}

void* NewGlobal(std::size_t bytes) {
    HGLOBAL h = GlobalAlloc(GHND, bytes);
    if (!h) return nullptr;
    void* p = GlobalLock(h);
    if (!p) GlobalFree(h);
    return p;
}

kv::driverui::CData* SettingsOf(const DrvUiJobHandle* handle) {
    return handle ? static_cast<kv::driverui::CData*>(handle->settings) : nullptr;
}

// Function 3: the printer opened, the settings object of the DEVMODE, the handle block.
int OpenJobHandle(const DrvUiJobRequest* request, DrvUiJobHandle** out) {
    if (!request || !request->printerName || !out) return kExFailed;
    kv::platform::UniquePrinter printer;
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(request->printerName), &h, nullptr)) return kExFailed;
    printer.reset(h);
    std::unique_ptr<kv::driverui::CData> data =
        MakeSettings(printer.get(), static_cast<const DEVMODEW*>(request->devMode), true);
    if (!data) return kExFailed;
    auto* handle = static_cast<DrvUiJobHandle*>(NewGlobal(sizeof(DrvUiJobHandle)));
    if (!handle) return kExFailed;
    handle->settings = data.release();
    handle->printer = printer.release();  // the handle block's member: CloseJobHandle closes it
    *out = handle;
    return 1;
}

// Function 4.
int CloseJobHandle(DrvUiJobHandle* handle) {
    if (!handle) return kExFailed;
    delete SettingsOf(handle);
    if (handle->printer) ClosePrinter(handle->printer);  // the block's printer, opened by OpenJobHandle
    FreeGlobal(handle);
    return 1;
}

// Function 7: values of the current source's entry in the model data.
int GetSourceValues(DrvUiJobHandle* handle, DrvUiSourceValues* out) {
    kv::driverui::CData* data = SettingsOf(handle);
    if (!data || !out) return kExFailed;
    *out = DrvUiSourceValues{};
    const std::uint16_t source = data->GetCurrentSourceIndex();
    if (!data->HasSourceCapability(source, 0x2)) return 1;
    std::uint32_t v44 = 0, v40 = 0;
    std::uint8_t v38[8] = {};
    if (!data->GetSourceDword44(source, &v44) || !data->GetSourceDword40(source, &v40) ||
        !data->GetSourceQword38(source, v38, sizeof v38))
        return kExFailed;
    out->value44 = v44;
    out->value40 = v40;
    std::memcpy(&out->value38Low, v38, 4);
    std::memcpy(&out->value38High, v38 + 4, 4);
    out->filled = 1;
    return 1;
}

// Function 5: the media type's name into the caller's buffer (cut to its size).
int GetMediaName(DrvUiJobHandle* handle, DrvUiTextRequest* request) {
    kv::driverui::CData* data = SettingsOf(handle);
    if (!data || !handle->printer || !request || !request->buffer || request->chars == 0) return kExFailed;
    kv::driverui::Text printerName, driverName;
    if (!data->GetPrinterAndDriverName(printerName, driverName)) return kExFailed;
    const std::wstring name(printerName.begin(), printerName.end());
    const std::wstring media = ReadJobNames(*data, handle->printer, name.c_str()).text[1];
    if (media.empty()) return kExFailed;
    const std::size_t n = std::min<std::size_t>(media.size(), request->chars - 1);
    std::wmemcpy(request->buffer, media.data(), n);
    request->buffer[n] = 0;
    return 1;
}

// Function 6: the usage-log record of the request's DEVMODE, through a handle of its own.
int GetPrintLogInfo(const DrvUiJobRequest* request, std::uint8_t* out) {
    if (!request || !out) return kExFailed;
    DrvUiJobHandle* handle = nullptr;
    if (OpenJobHandle(request, &handle) != 1) return kExFailed;
    std::uint8_t record[kPrintLogInfoBytes] = {};
    const bool filled = CPrintLogInfo::Fill(*SettingsOf(handle), record);
    CloseJobHandle(handle);
    if (!filled) return kExFailed;
    std::memcpy(out, record, sizeof record);
    return 1;
}

// Function 10: the device identification string in a block of this module.
int GetDeviceIdString(const DrvUiDeviceStringRequest* request, DrvUiDeviceStringResult* out) {
    if (!request || !request->printer || !out || out->buffer) return kExFailed;
    std::unique_ptr<kv::driverui::CData> data = MakeSettings(request->printer, nullptr, true);
    if (!data) return kExFailed;
    auto* buffer = static_cast<wchar_t*>(NewGlobal(kDeviceStringBytes));
    if (!buffer) return kExFailed;
    std::size_t capacity = kDeviceStringBytes / sizeof(wchar_t);
    if (!data->GetDeviceString(reinterpret_cast<char16_t*>(buffer), &capacity, request->flag == 0 ? 1 : 0) || !buffer[0]) {
        FreeGlobal(buffer);
        return kExFailed;
    }
    buffer[kDeviceStringBytes / sizeof(wchar_t) - 1] = 0;
    out->buffer = buffer;
    out->length = static_cast<std::uint32_t>(std::wcslen(buffer) + 1);
    return 1;
}

}  // namespace

extern "C" int WINAPI DRVUIExFunc1(int function, int sub, void* input, void* output) {
    if (function == 2) {
        if (sub != 0 && sub != 1) return 0;
        auto* handle = static_cast<DrvUiJobHandle*>(input);
        kv::driverui::CData* data = SettingsOf(handle);
        if (!data || !handle->printer) return kExFailed;
        std::unique_ptr<kv::driverui::CData> printer = MakeSettings(handle->printer, nullptr, true);
        if (!printer) return kExFailed;
        const int r = ComparePrinterBlocksOf(*data, *printer, sub);
        return r == 1 ? 3 : r == 2 ? 2 : kExFailed;
    }
    if (sub != 0) return 0;
    switch (function) {
    case 1: return ReleaseGlobalPrinterBlock(static_cast<PRTSTRUCT*>(input));
    case 3: return OpenJobHandle(static_cast<const DrvUiJobRequest*>(input), static_cast<DrvUiJobHandle**>(output));
    case 4: return CloseJobHandle(static_cast<DrvUiJobHandle*>(input));
    case 7: return GetSourceValues(static_cast<DrvUiJobHandle*>(input), static_cast<DrvUiSourceValues*>(output));
    case 10:
        return GetDeviceIdString(static_cast<const DrvUiDeviceStringRequest*>(input),
                                 static_cast<DrvUiDeviceStringResult*>(output));
    case 11:
        if (!input) return kExFailed;
        FreeGlobal(input);
        return 1;
    case 8:
        return CollectPrePrintStatus(static_cast<const DrvUiPrePrintRequest*>(input), static_cast<DrvUiPrePrintStatus*>(output));
    case 9: return DestroyPrinterStatus(input);
    case 5: return GetMediaName(static_cast<DrvUiJobHandle*>(input), static_cast<DrvUiTextRequest*>(output));
    case 6: return GetPrintLogInfo(static_cast<const DrvUiJobRequest*>(input), static_cast<std::uint8_t*>(output));
    default:
        return 0;
    }
}
