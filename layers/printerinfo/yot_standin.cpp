// The stand-in of the driver's printer-information module: the seven functions of the driver
// settings API that the print-job SDK binds, over a 1016-byte driver DEVMODE, the preset
// instance and display texts that the status module binds, and the twelve driver-settings
// functions, with controls for tests (level, quality range, refusals, failures, texts, a call
// log). See README.md.
#include "layers/printerinfo/printerinfo_control.h"
#include "driver/ui/api/QRMYotApi.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Private fields of our own in the 796-byte private part (README.md).
constexpr size_t kColorManagementOffset = 600;  // 32-bit
constexpr size_t kMarginsOffset = 604;          // 32-bit
constexpr size_t kReverseOrderOffset = 608;     // 32-bit, the custom function's value
constexpr size_t kGrayAdjustOffset = 612;       // 32-bit
constexpr size_t kTrimModeOffset = 616;         // 32-bit
// The trim mode item of YotSettings: its value and set flag.
constexpr uint32_t kSettingsTrimModeValue = 1080, kSettingsTrimModeFlag = 1084;
// The orientation item (1 portrait, 2 landscape): its value and set flag.
constexpr uint32_t kSettingsOrientationValue = 300, kSettingsOrientationFlag = 304;
// The paper-size block of the wide range record: its count and its 48-byte entries (id, then
// the user-defined size's limits in tenths of a millimetre: minimum length at 8, minimum width
// at 12, maximum length at 16, maximum width at 20).
constexpr size_t kRangePaperSizeCount = 3220;
constexpr size_t kRangePaperSizeEntries = 3264;
constexpr int32_t kUserDefinedPaperSize = 256;

constexpr int32_t kKindSettings = 1;
constexpr int32_t kKindPreset = 2;

struct Instance {
    uint32_t version = 0;
    bool bound = false;
    std::wstring printer;
    std::vector<uint8_t> devmode;
};

struct Control {
    int32_t level = YOT_NORDA_EXTENSION_FULL;
    int32_t rangeCount = 3;
    int32_t rangeFirst = 1;
    int32_t rangeSecond = 3;
    std::map<int32_t, std::wstring> refusals;  // item value offset -> alert text
    struct Failure {
        int32_t code;
        int32_t count;  // 0: every call
    };
    std::map<std::string, Failure> failures;
    std::map<std::pair<int32_t, int32_t>, std::wstring> strings;  // (kind, value) -> display text
    // The media the range record lists (driver media id, availability flag), in order.
    std::vector<std::pair<int32_t, int32_t>> media{{700, 1}, {701, 1}, {702, 1}};
    int32_t language = 0;  // item 230, set through the function table's set function
    // The user-defined paper size of the range record (listed after A4, id 9) and its limits.
    bool userSize = true;
    int32_t userSizeLimits[4] = {890, 890, 32000, 11180};  // min length, min width, max length, max width
    std::vector<std::string> calls;
};

// The display names of the media, in English and Japanese (language 1041).
struct MediaName {
    int32_t id;
    const wchar_t* english;
    const wchar_t* japanese;
};
constexpr MediaName kMediaNames[] = {
    {700, L"Premium Glossy Photo Paper", L"\u30D7\u30EC\u30DF\u30A2\u30E0\u5149\u6CA2\u5199\u771F\u7528\u7D19"},
    {701, L"Premium Semigloss Photo Paper", L"\u30D7\u30EC\u30DF\u30A2\u30E0\u534A\u5149\u6CA2\u5199\u771F\u7528\u7D19"},
    {702, L"Fine Art Matte Paper", L"\u30D5\u30A1\u30A4\u30F3\u30A2\u30FC\u30C8\u30DE\u30C3\u30C8\u7D19"},
};
constexpr int32_t kLanguageJapanese = 1041;
constexpr int32_t kItemLanguage = 230;
constexpr int32_t kStringKindMedia = 3;
// The media block of the wide range record: its count and its 48-byte entries (id, flag).
constexpr size_t kRangeMediaCount = 13060;
constexpr size_t kRangeMediaEntries = 13104;
constexpr size_t kRangeEntrySize = 48;
constexpr size_t kRangeMediaMax = 30;  // entries before the next block

struct DriverSettings {
    std::wstring printer;
};

std::mutex g_lock;
Control& State()
{
    static auto* control = new Control();  // for the life of the process
    return *control;
}

YotFunctionTable g_table{};

void Log(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    State().calls.emplace_back(text);
}

// Under the lock: a chosen failure of that function, or 0.
int32_t Failure(const char* function)
{
    auto found = State().failures.find(function);
    if (found == State().failures.end()) return 0;
    const int32_t code = found->second.code;
    if (found->second.count > 0 && --found->second.count == 0) State().failures.erase(found);
    return code;
}

template <class T>
void Put(std::vector<uint8_t>& d, size_t offset, T value)
{
    if (offset + sizeof(T) <= d.size()) std::memcpy(&d[offset], &value, sizeof(T));
}
template <class T>
T Get(const void* base, size_t offset)
{
    T v{};
    std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof(T));
    return v;
}

// The default DEVMODE of a queue: the driver's 1016 bytes, A4 on media 700, quality class 1.
std::vector<uint8_t> DefaultDevmode(const std::wstring& printer)
{
    std::vector<uint8_t> d(kYotDevmodeSize, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(d.data());
    lstrcpynW(dm->dmDeviceName, printer.c_str(), CCHDEVICENAME);
    dm->dmSpecVersion = DM_SPECVERSION;
    dm->dmDriverVersion = 0x0100;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = static_cast<WORD>(kYotDevmodeSize - sizeof(DEVMODEW));
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_MEDIATYPE;
    dm->dmOrientation = DMORIENT_PORTRAIT;
    dm->dmPaperSize = DMPAPER_A4;
    dm->dmPaperLength = 2970;
    dm->dmPaperWidth = 2100;
    dm->dmCopies = 1;
    dm->dmMediaType = 700;  // the driver id of printer paper 0
    Put<uint16_t>(d, kYotDevmodeVersionOffset, kYotDevmodeVersion);
    Put<int16_t>(d, kYotQualityClassOffset, 1);
    return d;
}

Instance* Of(YotHandle* handle)
{
    return handle != nullptr && handle->kind != 0 ? static_cast<Instance*>(handle->instance) : nullptr;
}

// 0, or the check every call after creation makes.
int32_t Check(Instance* instance, bool needPrinter)
{
    if (instance == nullptr) return YOTERROR_NOINSTANCE;
    if (instance->version == 0 || instance->version % 100 != 0) return YOTERROR_VERSION;
    if (needPrinter && !instance->bound) return YOTERROR_NOPRINTER;
    return YOTERROR_NOERROR;
}

int32_t YOT_API CustomFunction(int32_t functionId, int32_t subId, int32_t valueSize, void* value, int32_t,
                               void* reservedPointer, void* context)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const int32_t v = (value != nullptr && valueSize >= 4) ? Get<int32_t>(value, 0) : 0;
    Log("Custom %d %d %d", functionId, subId, v);
    if (const int32_t failed = Failure("Custom")) return failed;
    (void)context;
    if (functionId == YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT && subId == 2) return YOTERROR_NOERROR;
    // Query 2/5: whether the texts' language can be chosen (item 230); answered 1.
    if (functionId == 2 && subId == 5 && reservedPointer != nullptr) {
        *static_cast<int32_t*>(reservedPointer) = 1;
        return YOTERROR_NOERROR;
    }
    if (functionId == YOTEX_CUSTOM_FUNCID_CUSTOMPRINT && subId == YOTEX_CUSTOM_FUNCSUBID_GRAYADJUST)
        return YOTERROR_NOERROR;
    return YOTERROR_NOTSUPPORTED;
}

// The function table's set function (word 10): an item and its 60-byte block. Only the language
// (item 230, the block's first word) is taken.
int32_t YOT_API SetItemFunction(int32_t item, void* block, void* context)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const int32_t v = block != nullptr ? Get<int32_t>(block, 0) : 0;
    Log("Set %d %d", item, v);
    (void)context;
    if (const int32_t failed = Failure("Set")) return failed;
    if (item != kItemLanguage || block == nullptr) return YOTERROR_NOTSUPPORTED;
    State().language = v;
    return YOTERROR_NOERROR;
}
typedef int32_t(YOT_API* SetItemFunctionType)(int32_t item, void* block, void* context);

// Under the lock: both create exports, apart from the kind they write.
int32_t Create(const char* function, YotHandle* handle, uint32_t version, int32_t kind)
{
    Log("%s %u", function, version);
    if (handle == nullptr) return YOTERROR_OTHER;
    handle->kind = 0;
    handle->instance = nullptr;
    if (const int32_t failed = Failure(function)) return failed;
    auto* instance = new (std::nothrow) Instance();  // crosses the module boundary in the handle
    if (instance == nullptr) return YOTERROR_NOMEMORY;
    instance->version = version;
    handle->kind = kind;
    handle->instance = instance;
    return YOTERROR_NOERROR;
}

DriverSettings* SettingsOf(QydmHandle handle) { return static_cast<DriverSettings*>(handle); }

// Under the lock: the common frame of the driver-settings functions that take a handle.
int32_t QydmCall(const char* function, QydmHandle handle)
{
    Log("%s", function);
    if (SettingsOf(handle) == nullptr) return YOTERROR_NOINSTANCE;
    return Failure(function);
}

}  // namespace

extern "C" {

int32_t YOT_API YOT_CreateInstance(YotHandle* handle, uint32_t version)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return Create("YOT_CreateInstance", handle, version, kKindSettings);
}

int32_t YOT_API YOTPreset_CreateInstance(YotHandle* handle, uint32_t version)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return Create("YOTPreset_CreateInstance", handle, version, kKindPreset);
}

int32_t YOT_API YOTPreset_PrinterSpecifiesW(YotHandle* handle, void* record, const wchar_t* printer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Log("YOTPreset_PrinterSpecifiesW %ls", printer ? printer : L"");
    Instance* instance = Of(handle);
    if (instance == nullptr) return YOTERROR_NOINSTANCE;
    if (handle->kind != kKindPreset) return YOTERROR_NOTSUPPORTED;
    if (const int32_t checked = Check(instance, false)) return checked;
    if (record == nullptr || printer == nullptr || *printer == 0) return YOTERROR_NOINSTANCE;
    if (const int32_t failed = Failure("YOTPreset_PrinterSpecifiesW")) return failed;
    std::memset(record, 0, kYotPrinterInfoSize);
    std::memcpy(record, &State().level, sizeof(int32_t));
    instance->printer = printer;
    instance->devmode = DefaultDevmode(printer);
    instance->bound = true;
    return YOTERROR_NOERROR;
}

int32_t YOT_API YOT_GetStringW(YotHandle* handle, wchar_t* text, int32_t kind, int32_t value)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Log("YOT_GetStringW %d %d", kind, value);
    if (Check(Of(handle), true) != YOTERROR_NOERROR || text == nullptr) return YOTERROR_NOINSTANCE;
    if (const int32_t failed = Failure("YOT_GetStringW")) return failed;
    auto found = State().strings.find({kind, value});
    if (found != State().strings.end()) {
        lstrcpynW(text, found->second.c_str(), kYotStringChars);
        return YOTERROR_NOERROR;
    }
    if (kind == kStringKindMedia) {
        for (const MediaName& name : kMediaNames) {
            if (name.id != value) continue;
            lstrcpynW(text, State().language == kLanguageJapanese ? name.japanese : name.english, kYotStringChars);
            return YOTERROR_NOERROR;
        }
    }
    return YOTERROR_NOINSTANCE;
}

// ---- driver-settings functions ----

int32_t YOT_API QYDM_OpenW(const wchar_t* printer, QydmHandle* handle)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Log("QYDM_OpenW %ls", printer ? printer : L"");
    if (handle == nullptr) return YOTERROR_OTHER;
    *handle = nullptr;
    if (printer == nullptr || *printer == 0) return YOTERROR_NOPRINTER;
    if (const int32_t failed = Failure("QYDM_OpenW")) return failed;
    auto* settings = new (std::nothrow) DriverSettings{printer};  // handed out, freed by QYDM_Close
    if (settings == nullptr) return YOTERROR_NOMEMORY;
    *handle = settings;
    return YOTERROR_NOERROR;
}
int32_t YOT_API QYDM_GetDriverInfo(QydmHandle handle, void*, uint32_t* size)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (const int32_t failed = QydmCall("QYDM_GetDriverInfo", handle)) return failed;
    if (size != nullptr) *size = 0;
    return YOTERROR_NOERROR;
}
int32_t YOT_API QYDM_GetCommandLevel(QydmHandle handle, uint32_t* level)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (const int32_t failed = QydmCall("QYDM_GetCommandLevel", handle)) return failed;
    if (level != nullptr) *level = 1;
    return YOTERROR_NOERROR;
}
int32_t YOT_API QYDM_GetRange(QydmHandle handle, uint32_t, void*, uint32_t*)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (const int32_t failed = QydmCall("QYDM_GetRange", handle)) return failed;
    return YOTERROR_NOTSUPPORTED;
}
int32_t YOT_API QYDM_GetData(QydmHandle handle, uint32_t, void*, uint32_t*)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (const int32_t failed = QydmCall("QYDM_GetData", handle)) return failed;
    return YOTERROR_NOTSUPPORTED;
}
int32_t YOT_API QYDM_SetData(QydmHandle handle, uint32_t, const void*, uint32_t)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (const int32_t failed = QydmCall("QYDM_SetData", handle)) return failed;
    return YOTERROR_NOTSUPPORTED;
}
void* YOT_API QYDM_CreateDC(QydmHandle handle)
{
    std::lock_guard<std::mutex> lock(g_lock);
    QydmCall("QYDM_CreateDC", handle);
    return nullptr;  // no device contexts of its own
}
void* YOT_API QYDM_ResetDC(QydmHandle handle, void* dc)
{
    std::lock_guard<std::mutex> lock(g_lock);
    QydmCall("QYDM_ResetDC", handle);
    return dc;
}
int32_t YOT_API QYDM_DeleteDC(QydmHandle handle, void*)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return QydmCall("QYDM_DeleteDC", handle);
}
int32_t YOT_API QYDM_GetDevMode(QydmHandle handle, void* buffer, uint32_t* size)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (const int32_t failed = QydmCall("QYDM_GetDevMode", handle)) return failed;
    if (size == nullptr) return YOTERROR_OTHER;
    const std::vector<uint8_t> devmode = DefaultDevmode(SettingsOf(handle)->printer);
    if (buffer == nullptr) {
        *size = static_cast<uint32_t>(devmode.size());
        return YOTERROR_NOERROR;
    }
    if (*size < devmode.size()) return YOTERROR_OTHER;
    std::memcpy(buffer, devmode.data(), devmode.size());
    return YOTERROR_NOERROR;
}
int32_t YOT_API QYDM_UpdateDevMode(QydmHandle handle, const void*)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return QydmCall("QYDM_UpdateDevMode", handle);
}
int32_t YOT_API QYDM_Close(QydmHandle handle)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Log("QYDM_Close");
    delete SettingsOf(handle);
    return handle == nullptr ? YOTERROR_NOINSTANCE : YOTERROR_NOERROR;
}

void YOT_API YOT_DisposeInstance(YotHandle* handle)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Log("YOT_DisposeInstance");
    if (handle == nullptr) return;
    delete static_cast<Instance*>(handle->instance);
    handle->kind = 0;
    handle->instance = nullptr;
}

int32_t YOT_API YOT_PrinterSpecifiesW(YotHandle* handle, YOT_PRINTERTYPEW* info,
                                                           const wchar_t* printer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Log("YOT_PrinterSpecifiesW %ls", printer ? printer : L"");
    Instance* instance = Of(handle);
    if (const int32_t checked = Check(instance, false)) return checked;
    if (info == nullptr || printer == nullptr) return YOTERROR_OTHER;
    if (const int32_t failed = Failure("YOT_PrinterSpecifiesW")) return failed;
    std::memset(info, 0, sizeof(*info));
    info->lNordaParam = State().level;
    g_table.userData = &g_table;
    g_table.customFunction = CustomFunction;
    g_table.entries[9] = reinterpret_cast<void*>(static_cast<SetItemFunctionType>(SetItemFunction));  // word 10
    info->YOT_EXFUNCPTR_PRINTERSPECIFIES = &g_table;
    instance->printer = printer;
    instance->devmode = DefaultDevmode(printer);
    instance->bound = true;
    return YOTERROR_NOERROR;
}

int32_t YOT_API YOT_SetDevModeW(YotHandle* handle, const void* devmode)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Instance* instance = Of(handle);
    if (const int32_t checked = Check(instance, true)) return checked;
    if (devmode == nullptr) return YOTERROR_DEVMODE;
    const auto* dm = static_cast<const DEVMODEW*>(devmode);
    Log("YOT_SetDevModeW size %u+%u", dm->dmSize, dm->dmDriverExtra);
    if (const int32_t failed = Failure("YOT_SetDevModeW")) return failed;
    if (static_cast<uint32_t>(dm->dmSize) + dm->dmDriverExtra != kYotDevmodeSize ||
        Get<uint16_t>(devmode, kYotDevmodeVersionOffset) != kYotDevmodeVersion)
        return YOTERROR_DEVMODE;
    const auto* bytes = static_cast<const uint8_t*>(devmode);
    instance->devmode.assign(bytes, bytes + kYotDevmodeSize);
    return YOTERROR_NOERROR;
}

int32_t YOT_API YOT_GetDevModeW(YotHandle* handle, void* buffer, uint32_t* size)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Instance* instance = Of(handle);
    if (const int32_t checked = Check(instance, true)) return checked;
    Log("YOT_GetDevModeW %s", buffer ? "copy" : "size");
    if (size == nullptr) return YOTERROR_OTHER;
    if (const int32_t failed = Failure("YOT_GetDevModeW")) return failed;
    if (buffer == nullptr) {
        *size = static_cast<uint32_t>(instance->devmode.size());
        return YOTERROR_NOERROR;
    }
    if (*size < instance->devmode.size()) return YOTERROR_OTHER;
    std::memcpy(buffer, instance->devmode.data(), instance->devmode.size());
    return YOTERROR_NOERROR;
}

int32_t YOT_API YOT_SetDataW(YotHandle* handle, wchar_t* alert, const void* settings)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Instance* instance = Of(handle);
    if (const int32_t checked = Check(instance, true)) return checked;
    if (settings == nullptr) return YOTERROR_OTHER;
    if (const int32_t failed = Failure("YOT_SetDataW")) return failed;
    std::vector<uint8_t>& d = instance->devmode;
    auto* dm = reinterpret_cast<DEVMODEW*>(d.data());
    struct Item {
        uint32_t value, flag;
        const char* name;
    };
    static const Item items[] = {{YOT_SETTINGS_MARGINS_VALUE, YOT_SETTINGS_MARGINS_FLAG, "Margins"},
                                 {YOT_SETTINGS_PAGE_VALUE, YOT_SETTINGS_PAGE_FLAG, "Page"},
                                 {YOT_SETTINGS_MEDIA_VALUE, YOT_SETTINGS_MEDIA_FLAG, "Media"},
                                 {YOT_SETTINGS_QUALITY_VALUE, YOT_SETTINGS_QUALITY_FLAG, "Quality"},
                                 {YOT_SETTINGS_COLORMGMT_VALUE, YOT_SETTINGS_COLORMGMT_FLAG, "ColorManagementEx"},
                                 {kSettingsTrimModeValue, kSettingsTrimModeFlag, "TrimMode"},
                                 {kSettingsOrientationValue, kSettingsOrientationFlag, "Orientation"}};
    for (const Item& item : items) {
        if (Get<int32_t>(settings, item.flag) != 1) continue;
        const int32_t value = Get<int32_t>(settings, item.value);
        Log("YOT_SetDataW %s %d", item.name, value);
        auto refused = State().refusals.find(static_cast<int32_t>(item.value));
        if (refused != State().refusals.end()) {
            if (alert != nullptr) lstrcpynW(alert, refused->second.c_str(), kYotAlertChars);
            return YOTERROR_REFUSED;
        }
        switch (item.value) {
        case YOT_SETTINGS_MARGINS_VALUE: Put<int32_t>(d, kMarginsOffset, value); break;
        case YOT_SETTINGS_PAGE_VALUE:
            dm->dmPaperSize = static_cast<short>(value);
            // The length at 204 and the width at 208 (tenths of a millimetre).
            dm->dmPaperLength = static_cast<short>(Get<int32_t>(settings, YOT_SETTINGS_PAGE_SECOND));
            dm->dmPaperWidth = static_cast<short>(Get<int32_t>(settings, YOT_SETTINGS_PAGE_FIRST));
            dm->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
            break;
        case YOT_SETTINGS_MEDIA_VALUE: dm->dmMediaType = static_cast<DWORD>(value); break;
        case YOT_SETTINGS_QUALITY_VALUE: Put<int16_t>(d, kYotQualityClassOffset, static_cast<int16_t>(value)); break;
        case YOT_SETTINGS_COLORMGMT_VALUE: Put<int32_t>(d, kColorManagementOffset, value); break;
        case kSettingsTrimModeValue: Put<int32_t>(d, kTrimModeOffset, value); break;
        case kSettingsOrientationValue:
            dm->dmOrientation = static_cast<short>(value);
            dm->dmFields |= DM_ORIENTATION;
            break;
        default: break;
        }
    }
    return YOTERROR_NOERROR;
}

int32_t YOT_API YOT_GetRangeW(YotHandle* handle, void* range)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Instance* instance = Of(handle);
    if (const int32_t checked = Check(instance, true)) return checked;
    Log("YOT_GetRangeW");
    if (range == nullptr) return YOTERROR_OTHER;
    if (const int32_t failed = Failure("YOT_GetRangeW")) return failed;
    auto* bytes = static_cast<uint8_t*>(range);
    std::memcpy(bytes + YOT_RANGE_QUALITY_COUNT, &State().rangeCount, 4);
    std::memcpy(bytes + YOT_RANGE_QUALITY_FIRST, &State().rangeFirst, 4);
    std::memcpy(bytes + YOT_RANGE_QUALITY_SECOND, &State().rangeSecond, 4);
    const int32_t sizes[2] = {DMPAPER_A4, kUserDefinedPaperSize};
    const int32_t sizeCount = State().userSize ? 2 : 1;
    std::memcpy(bytes + kRangePaperSizeCount, &sizeCount, 4);
    for (int32_t i = 0; i < sizeCount; ++i) {
        uint8_t* entry = bytes + kRangePaperSizeEntries + static_cast<size_t>(i) * kRangeEntrySize;
        std::memcpy(entry, &sizes[i], 4);
        if (sizes[i] == kUserDefinedPaperSize) std::memcpy(entry + 8, State().userSizeLimits, sizeof(State().userSizeLimits));
    }
    const auto& media = State().media;
    const auto count = static_cast<int32_t>(media.size());
    std::memcpy(bytes + kRangeMediaCount, &count, 4);
    for (size_t i = 0; i < media.size() && i < kRangeMediaMax; ++i) {
        std::memcpy(bytes + kRangeMediaEntries + i * kRangeEntrySize, &media[i].first, 4);
        std::memcpy(bytes + kRangeMediaEntries + i * kRangeEntrySize + 4, &media[i].second, 4);
    }
    return YOTERROR_NOERROR;
}

// ---- control ----

// Whether the range record lists the user-defined paper size, and its limits (null keeps them).
void __cdecl YotStandInSetUserSize(int32_t listed, const int32_t* limits)
{
    std::lock_guard<std::mutex> lock(g_lock);
    State().userSize = listed != 0;
    if (limits != nullptr) std::memcpy(State().userSizeLimits, limits, sizeof(State().userSizeLimits));
}

void __cdecl YotStandInReset(void)
{
    std::lock_guard<std::mutex> lock(g_lock);
    State() = Control();
}
void __cdecl YotStandInSetLevel(int32_t level)
{
    std::lock_guard<std::mutex> lock(g_lock);
    State().level = level;
}
void __cdecl YotStandInSetQualityRange(int32_t count, int32_t first, int32_t second)
{
    std::lock_guard<std::mutex> lock(g_lock);
    State().rangeCount = count;
    State().rangeFirst = first;
    State().rangeSecond = second;
}
// item: the value offset of a YotSettings item (60, 180, 420, 480, 960); a null alert clears.
void __cdecl YotStandInRefuse(int32_t item, const wchar_t* alert)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (alert == nullptr)
        State().refusals.erase(item);
    else
        State().refusals[item] = alert;
}
// The next `count` calls (0: every call) of the function ("YOT_SetDataW", "Custom", ...) fail.
void __cdecl YotStandInFail(const char* function, int32_t code, int32_t count)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (function == nullptr) return;
    if (code == 0)
        State().failures.erase(function);
    else
        State().failures[function] = Control::Failure{code, count};
}
// The display text of (kind, value) that YOT_GetStringW gives; a null text removes it.
void __cdecl YotStandInSetString(int32_t kind, int32_t value, const wchar_t* text)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (text == nullptr)
        State().strings.erase({kind, value});
    else
        State().strings[{kind, value}] = text;
}
// The media the range record lists: `count` ids with their availability flags (flags may be
// null: all available). A count above what the record's block holds is reported as given, with
// the entries that fit.
void __cdecl YotStandInSetMedia(int32_t count, const int32_t* ids, const int32_t* flags)
{
    std::lock_guard<std::mutex> lock(g_lock);
    State().media.clear();
    for (int32_t i = 0; i < count && ids != nullptr; ++i) State().media.emplace_back(ids[i], flags ? flags[i] : 1);
}
// The language the set function was last given (item 230); 0 when none.
int32_t __cdecl YotStandInLanguage(void)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return State().language;
}
int32_t __cdecl YotStandInCallCount(void)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return static_cast<int32_t>(State().calls.size());
}
int32_t __cdecl YotStandInGetCall(int32_t index, char* text, int32_t size)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (index < 0 || static_cast<size_t>(index) >= State().calls.size() || text == nullptr || size <= 0) return -1;
    lstrcpynA(text, State().calls[static_cast<size_t>(index)].c_str(), size);
    return 0;
}

}  // extern "C"
