// PrSmrtTrelmoPopUp: the cartridge information of a printer (from the launcher's data, one status
// read, or the model's defaults) handed to the driver's ordering library, whose ink-ordering
// window shows an automatic offer, the menu or an invitation; what the user did is kept in the
// printer's target key and the usage log.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/alerts/CsicGenuine.h"
#include "driver/statusmonitor/interface/GetPrinterStatus.h"
#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/ordering/InkOrder.h"
#include "driver/statusmonitor/ordering/OrderingRules.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/UsageLog.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"
#include "platform/handles.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

using PFN_FY09TrelmoPopup = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, IoSmrtInfo*, const BYTE*,
                                         DWORD);
using PFN_FY07TrelmoPopup = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, IoSmrtInfo*);

constexpr int kOrderedResult = 17553;
constexpr int kPurchasedResult = 17554;
constexpr int kEntries = 20;
constexpr DWORD kMissingLevel = 0xFFFFFFFF;

// The ordering library the driver names: its full path, or a file name in the driver's install
// folder (a relative path with folders is refused).
HMODULE LoadTrelmoLibrary(const CBaseInfo& info, CStmString& name) {
    CStmTrace trace(L"LoadTrelmoLibrary");
    CDatReader reader;
    name = reader.GetPrivateRegString(info.PrinterName(), CStmString(kStmDriverKeyPrefix) + info.DriverName(),
                                      L"SMRT_TRELMO");
    if (name.IsEmpty()) return nullptr;
    const wchar_t* n = name.c_str();
    const bool absolute = (n[0] != 0 && n[1] == L':' && n[2] == L'\\') || (n[0] == L'\\' && n[1] == L'\\');
    CStmString path;
    if (absolute) {
        path = name;
    } else {
        if (std::wcspbrk(n, L"\\/:") != nullptr) return nullptr;
        path = info.InstallPath();
        if (path.IsEmpty()) return nullptr;
        if (path.c_str()[path.GetLength() - 1] != L'\\') path += L"\\";
        path += name;
    }
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    trace.Trace(L"%s : %d\n", path.c_str(), module != nullptr ? 0 : static_cast<int>(GetLastError()));
    return module;
}

const wchar_t* Text(const wchar_t* s) { return s != nullptr ? s : L""; }

// The cartridge entries and their texts (the texts outlive the call of the library).
struct PopupRecord {
    std::array<IoIcInfo, kEntries> entries{};
    std::array<std::wstring, kEntries> texts;
    int count = 0;
};

void FillFromCommandLine(const IoParamInfo2& p, PopupRecord& r) {
    const std::vector<std::wstring> texts = PopupCartridgeTexts(p.lpTrelmTcode, r.count);
    for (int i = 0; i < r.count; ++i) {
        const PopupCartridge c = PopupCartridgeFromText(p.lpCodes, p.lpLevels, p.lpTrelmColor, p.lpConditions, i);
        r.entries[i].nM1 = c.code;
        r.entries[i].nRem = c.remain;
        r.entries[i].nNotyfyColor = c.notify;
        r.entries[i].byCondition = c.condition;
        r.texts[i] = texts[static_cast<size_t>(i)];
    }
}

std::wstring JoinedTexts(CPrnInkInfoEx& inks, int32_t code, int32_t size, int32_t slot) {
    CStmString first, second;
    inks.GetTrelmCartridgeSx(code, size, slot, first, second);
    return std::wstring(first.c_str()) + L"|" + second.c_str();
}

void FillFromStatus(const CPrinterStatus& status, CPrnInkInfoEx& inks, PopupRecord& r, CStmTrace& trace) {
    std::array<uint8_t, kEntries> conditions{}, levels{};
    status.GetInkStatus(kInkStates, conditions.data(), kEntries);
    status.GetInkStatus(kInkValues, levels.data(), kEntries);
    const CStatusReply& reply = status.Reply();
    for (int i = 0; i < r.count; ++i) {
        IoIcInfo& e = r.entries[i];
        e.nM1 = static_cast<BYTE>(reply.InkCode[i] & 0xFF);
        e.byCondition = conditions[i];
        e.nRem = PopupRemainOf(levels[i], conditions[i]);
        e.nNotyfyColor = static_cast<BYTE>(status.LookupPrinterTableValue(reply.InkCode[i]));
        trace.Trace(L"get Tcode %d\n", i);
        r.texts[i] = JoinedTexts(inks, reply.InkCode[i], reply.InkExtra[i], i);
        trace.Trace(L"Tcode = %s\n", r.texts[i].c_str());
    }
}

void FillFromDefaults(const CPrinterDependTables& tables, CPrnInkInfoEx& inks, PopupRecord& r) {
    uint16_t codes[kEntries] = {};
    inks.GetDefCartridgeCode(codes, sizeof(codes));
    for (int i = 0; i < r.count; ++i) {
        IoIcInfo& e = r.entries[i];
        e.nM1 = static_cast<BYTE>(codes[i] & 0xFF);
        e.nRem = 255;
        e.byCondition = 255;
        for (const STM_COLOR_NOTIFY& row : tables.colorNotify) {
            if (row.nSlot == -1) break;
            if (row.nSlot == i && row.wDefaultCartridgeCode == codes[i]) {
                e.nNotyfyColor = static_cast<BYTE>(row.nNotifyValue);
                break;
            }
        }
        r.texts[i] = JoinedTexts(inks, codes[i] & 0xFF, 255, i);
    }
}

// The genuine bits of one status reply: only for the models of country 2.
DWORD GenuineBits(const wchar_t* printer, const CGetPrinterStatus& getter, const BYTE* reply, int32_t length,
                  const CPrinterDependTables& tables, CStmTrace& trace) {
    if (length < 1 || tables.countryId != 2) return 0;
    int32_t results[kCsicCartridgeMax] = {};
    if (!CsicReplyLogoResults(printer, getter.Channel(), getter.ChannelMode(), reply, length, results)) return 0;
    DWORD bits = 0;
    const int32_t inks = std::min<int32_t>(tables.inkCount, kCsicCartridgeMax);
    for (int32_t i = 0; i < inks; ++i) bits |= static_cast<DWORD>(results[i] != 0 ? 1 : 0) << i;
    trace.Trace(L"dwGenuine %d\n", static_cast<int>(bits));
    return bits;
}

// The offer check of an automatic offer: false when no cartridge is low enough (or ink was
// already bought for an ink-tank printer).
bool OfferGoesOn(CInkOrder& order, const PopupRecord& r, const CPrinterDependTables& tables, const wchar_t* keyPath,
                 CStmTrace& trace) {
    const int n = std::min(tables.InkCountRemain(), r.count);
    uint32_t minRemain = 0xFFFFFFFF;
    for (int i = 0; i < n; ++i) minRemain = std::min<uint32_t>(minRemain, r.entries[i].nRem);
    int64_t minLevel = -1;
    if (order.InkTankFlag()) {
        const uint32_t level = order.GetMinOrderLevel(keyPath);
        if (level != kMissingLevel) minLevel = level;
    }
    trace.Trace(L"dwLevels = %d\n", static_cast<int>(minLevel));
    trace.Trace(L"dwMinQuant = %d\n", static_cast<int>(minRemain));
    return PopupOfferGoesOn(minRemain, minLevel, order.InkTankFlag(), order.GetAlreadyPurchased(keyPath));
}

DWORD ReadUserValue(const wchar_t* keyPath, const wchar_t* name) {
    CStmRegKey key;
    if (keyPath == nullptr || *keyPath == 0 || !key.Open(HKEY_CURRENT_USER, keyPath, KEY_READ)) return 0;
    return key.GetDWORD(name, 0);
}

void WriteUserValue(const wchar_t* keyPath, const wchar_t* name, DWORD value) {
    CStmRegKey key;
    if (keyPath != nullptr && *keyPath != 0 && key.Open(HKEY_CURRENT_USER, keyPath, KEY_ALL_ACCESS))
        key.SetDWORD(name, value);
}

// After an order of an automatic offer: every order level down to the next threshold.
void LowerOrderLevels(const CInkOrder& order, const wchar_t* keyPath, const wchar_t* mode, int inks) {
    const int64_t next = NextOrderLevel(order.Thresholds(), TrelmoModeKind(mode));
    if (next < 0) return;
    CStmRegKey key;
    if (keyPath == nullptr || *keyPath == 0 || !key.Open(HKEY_CURRENT_USER, keyPath, KEY_ALL_ACCESS)) return;
    for (int k = 1; k <= inks; ++k) {
        const std::wstring name = L"InkOrderLevel_" + std::to_wstring(k);
        if (key.GetDWORD(name.c_str(), kMissingLevel) != kMissingLevel) key.SetDWORD(name.c_str(), static_cast<DWORD>(next));
    }
}

// Steps 9 to 12: the library's pop-up and what follows its answer.
void RunOrderingLibrary(CBaseInfo& info, IoSmrtInfo& record, const PopupRecord& r, const IoParamInfo2* p,
                        const BYTE* reply, DWORD genuine, const CPrinterDependTables& tables, CStmUsageLog& log,
                        CStmTrace& trace) {
    CStmString name;
    kv::platform::UniqueModule library(LoadTrelmoLibrary(info, name));
    if (name.IsEmpty()) return;
    const wchar_t* mode = p != nullptr ? Text(p->lpMode) : L"";
    const CStmString& keyPath = info.CurrentUserKey();
    CInkOrder order(info.PrinterName(), info.DriverName(), info.ModelId(), info.PortName());
    if (!PopupModeSkipsOfferCheck(mode) && !OfferGoesOn(order, r, tables, keyPath, trace)) {
        trace.Trace(L"Fusei Start\n");
        return;
    }
    if (!library) return;
    const auto fy09 = reinterpret_cast<PFN_FY09TrelmoPopup>(
        reinterpret_cast<void*>(GetProcAddress(library.get(), "FY09TrelmoPopupW")));
    const auto fy07 = reinterpret_cast<PFN_FY07TrelmoPopup>(
        reinterpret_cast<void*>(GetProcAddress(library.get(), "FY07TrelmoPopupW")));
    if (fy09 == nullptr && fy07 == nullptr) return;
    WriteUserValue(keyPath, L"SO_INKREPLACED", 0);
    const int result = fy09 != nullptr
                           ? fy09(info.PrinterName(), info.BmpResName(), info.UiResourcePath(), &record, reply, genuine)
                           : fy07(info.PrinterName(), info.BmpResName(), info.UiResourcePath(), &record);
    const DWORD replaced = ReadUserValue(keyPath, L"SO_INKREPLACED") != 0 ? 1 : 0;
    WriteUserValue(keyPath, L"SO_INKREPLACED", 0);
    trace.Trace(L"result %d\n", result);
    if (result == kOrderedResult) {
        if (std::wcscmp(mode, L"AUTO00") == 0) {
            WriteUserValue(keyPath, L"InkOrderDisable", 1);
            WriteUserValue(keyPath, L"SO_AlreadyPurchased", 1 - replaced);
        } else {
            LowerOrderLevels(order, keyPath, mode, std::min(tables.InkCountRemain(), kEntries));
        }
        log.Increment(_STMLOG_DETAIL, 51, info.PrinterName());
    } else if (result == kPurchasedResult) {
        WriteUserValue(keyPath, L"SO_AlreadyPurchased", 1 - replaced);
        log.Increment(_STMLOG_DETAIL, 50, info.PrinterName());
    }
}

}  // namespace

INT_PTR WINAPI PrSmrtTrelmoPopUp(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId,
                                 const IoParamInfo2* parameters) {
    CStmTrace trace(L"PrSmrtTrelmoPopUp");
    const bool opened = !VantryRegistry::IsInitialized() && printer != nullptr &&
                        VantryRegistry::Initialize(1, printer) >= 0;
    struct CloseLayer {
        bool opened;
        ~CloseLayer() {
            if (opened) VantryRegistry::Close();
        }
    } closeLayer{opened};
    CTellvaneApp& app = TellvaneApp();
    CBaseInfo& info = app.m_BaseInfo;
    if (ServesOtherPrinter(printer) ||
        info.SetPrinterInformation(printer, driver, port, modelId, nullptr, nullptr, nullptr) < 0) {
        CStmUsageLog log;
        log.WriteStmLogFile();
        trace.Trace(L"PrSmrtTrelmoPopUp() Exit\n");
        return 1;
    }
    if (!HasIoUrlKey(info.DriverName())) {
        trace.Trace(L"IO_URL Not Found!!\n");
        return 1;
    }
    kv::platform::UniqueModule resources(LoadLibraryExW(info.UiResourcePath(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!resources) return 1;
    const CPrinterDependInfoManager* manager = CreatePrinterDependInfoManager(info.PrinterName(), nullptr);
    if (manager == nullptr) return 1;
    const CPrinterDependTables& tables = manager->Tables();
    const HMODULE previous = app.SetResourceModule(resources.get());
    struct PutBack {
        CTellvaneApp& app;
        HMODULE previous;
        ~PutBack() { app.SetResourceModule(previous); }
    } putBack{app, previous};
    auto inks = std::make_unique<CPrnInkInfoEx>(info.PrinterName(), info.ProfileName(), resources.get());

    CGetPrinterStatus getter;
    BYTE* reply = nullptr;
    const int32_t length = getter.ProcMain(info.PrinterName(), &reply, nullptr);
    struct FreeReply {
        BYTE*& reply;
        ~FreeReply() {
            if (reply != nullptr) GlobalFree(reply);
        }
    } freeReply{reply};
    const DWORD genuine = GenuineBits(info.PrinterName(), getter, reply, length, tables, trace);
    std::unique_ptr<CPrinterStatus> status;
    if (length >= 1 && reply != nullptr) {
        CStatusInfo statusInfo(tables, app.m_nInkColorNum);
        status = statusInfo.CreateStatusObject(getter.Channel(), reply, length, 0, 0, 0);
    }

    PopupRecord r;
    r.count = std::min(tables.InkCountMax(), kEntries);
    if (r.count < 0) r.count = 0;
    if (parameters != nullptr && PopupTextsComplete(parameters->lpLevels, parameters->lpTrelmColor,
                                                    parameters->lpCodes, parameters->lpTrelmTcode,
                                                    parameters->lpConditions)) {
        trace.Trace(L"found ink info\n");
        FillFromCommandLine(*parameters, r);
    } else if (length >= 1 && status != nullptr) {
        FillFromStatus(*status, *inks, r, trace);
    } else if (length < 1) {
        trace.Trace(L"get printer status is failed\n");
        FillFromDefaults(tables, *inks, r);
    }
    inks.reset();
    for (int i = 0; i < r.count; ++i) r.entries[i].lpTCode = r.texts[i].c_str();
    if (status != nullptr && status->HasReply()) {
        int32_t first = 0, second = 0;
        first = tables.inkSelectNumber[0];
        second = tables.inkSelectNumber[1];
        const uint8_t code = status->Reply().Code27;
        r.entries[0].dwInkSelect = code == '1' ? static_cast<DWORD>(first) : code == 'Q' ? static_cast<DWORD>(second) : 0;
    }
    status.reset();
    trace.Trace(L"release resource dll\n");
    for (int i = 0; i < r.count; ++i)
        trace.Trace(L"[%d] %d %d %d %d %s\n", i, r.entries[i].nM1, r.entries[i].nRem, r.entries[i].nNotyfyColor,
                    r.entries[i].byCondition, r.texts[i].c_str());

    IoSmrtInfo record{};
    record.lpMode = parameters != nullptr ? parameters->lpMode : nullptr;
    record.dwTwelve = 12;
    record.dwCount = static_cast<DWORD>(r.count);
    record.pInfo = r.entries.data();
    CStmUsageLog log;
    RunOrderingLibrary(info, record, r, parameters, reply, genuine, tables, log, trace);
    trace.Trace(L"release printer status\n");
    log.WriteStmLogFile();
    trace.Trace(L"PrSmrtTrelmoPopUp() Exit\n");
    return 1;
}
