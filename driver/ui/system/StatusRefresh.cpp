#include "driver/ui/system/StatusRefresh.h"

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/system/RegistryHelpers.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace kv::driversystem {

namespace {

using modeldata::RegView;

constexpr std::size_t kSerialHexBytes = 10;

// The module's edition: edition A's check unless the module chose otherwise.
std::atomic<bool> g_checksPrintSetting{true};

// A DWORD item of the default view; a failed read gives the fallback.
std::uint32_t ReadDword(driverui::CData& d, std::uint16_t item, std::uint32_t fallback) {
    std::vector<std::uint8_t> bytes;
    if (d.Registry().GetItem(item, bytes, RegView::Native) != 0 || bytes.size() < 4) return fallback;
    return static_cast<std::uint32_t>(bytes[0]) | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void WriteDword(driverui::CData& d, std::uint16_t item, std::uint32_t value) { d.Registry().SetItemDword(item, value, RegView::Both); }

bool Holds(const modeldata::Field<std::vector<std::uint8_t>>& list, std::uint8_t code) {
    return list.present && std::find(list.value.begin(), list.value.end(), code) != list.value.end();
}

// An identification item: bit 0 of its flag word kept, bit 1 = the field is present.
void StoreFlag(driverui::CData& d, std::uint16_t item, bool present) {
    const std::uint32_t flags = (ReadDword(d, item, 0) & 0x1) | (present ? 0x2u : 0u);
    WriteDword(d, item, flags);
}

std::int64_t BrsState(driverui::CData& d) {
    std::vector<std::uint8_t> bytes;
    if (d.Registry().GetItem(kItemBrsInfo, bytes, RegView::Native) != 0 || bytes.size() < 4) return -1;
    return static_cast<std::int32_t>(ReadDword(d, kItemBrsInfo, 0));
}

std::uint32_t PaperCheckWord(const StatusReplyView& reply, driverui::CData& d) {
    const modeldata::StatusFields& f = reply.fields;
    std::uint32_t word = 0;
    const int source = d.GetSourceIndex();
    const bool sourceValid = source >= 0 && source < d.SourceCount();
    if (d.HasCapability3(0x4000000) && f.paperPath.present) {
        const bool sourceTest = sourceValid && d.TestSourceCaps(static_cast<std::uint16_t>(source), 0x2 | 0x4);
        const bool printerTest = f.paperPath.value[0] == 2;
        if (printerTest && !sourceTest) word |= 0x10000;
        if (sourceTest && !printerTest) word |= 0x20000;
    }
    const std::uint16_t entry = d.GetCurrentMediaIndex();
    if (d.HasCapability2(0x1000) && d.HasMediaFlag(entry, 0x4000) && d.GetColor() != 1 && reply.inkErrorFlags) {
        std::uint32_t variant = 0;
        d.GetDeviceVariantFlags(&variant);
        const std::uint32_t e = reply.inkErrorFlags(variant);
        if ((e >> 16) == 0) word |= 0x100000;
        else if ((e & 0xFFFF) == 0 && (e >> 16) == 1) word |= 0x80000;
    }
    if (d.HasCapability2(0x8000)) {
        if ((f.byte31.present && (f.byte31.value == 0x80 || f.byte31.value == 0xA0)) || Holds(f.warnings, 0x44)) word |= 0x800000;
        if (d.HasMediaFlag(entry, 0x8000) && sourceValid && d.TestSourceCaps(static_cast<std::uint16_t>(source), 0x8000))
            word |= 0x1000000;
    }
    return word;
}

constexpr std::uint16_t kKeyUtilityLibrary = 120;   // "ZULCommonUtility"

}  // namespace

bool AnyCountedByte(const modeldata::Field<std::vector<std::uint8_t>>& list) {
    if (!list.present || list.value.empty()) return false;
    const std::size_t end = std::min<std::size_t>(list.value.size(), std::size_t(1) + list.value[0]);
    return std::any_of(list.value.begin() + 1, list.value.begin() + static_cast<std::ptrdiff_t>(end),
                       [](std::uint8_t b) { return b != 0; });
}

StatusReplyView ViewOf(const modeldata::CBidi& status) {
    StatusReplyView view{status.Fields(), status.IsBinary(),
                         [&status](std::uint32_t mask) { return status.GetInkErrorFlags(mask); }};
    view.newerCalls = status.UsedNewerStatusCalls();
    view.indication = status.GenuineCheck();
    return view;
}

int CheckPrintSettingOf(driverui::CData& d) {
    driverui::Text library;
    if (!d.GetModulePathByKey(kKeyUtilityLibrary, library) || library.empty()) return 0;
    driverui::Text printer, driver;
    d.GetPrinterAndDriverName(printer, driver);
    const driverui::DriverDevMode* dm = d.GetDevModeBlock();
    const int mediaType = dm ? static_cast<int>(dm->dmMediaType) : 0;
    const int paperWidth = dm ? static_cast<int>(dm->dmPaperWidth) : 0;
    int result = -1;
    std::uint8_t mediaMatches = 0, widthMatches = 0;
    switch (d.Host().CheckPrintSetting(library, printer, mediaType, paperWidth, result, mediaMatches, widthMatches)) {
    case modeldata::IModelHost::PrintCheck::NoModule: KV_DRV_LOG_CHECK("hModule != NULL", 0); return 1;
    case modeldata::IModelHost::PrintCheck::NoFunction: KV_DRV_LOG_CHECK("fncCheckPrintSetting != NULL", 0); return 1;
    case modeldata::IModelHost::PrintCheck::Called: break;
    }
    if (result != 0) {
        KV_DRV_LOG_CHECK("nRetCheckSetting == ZULERROR_NO_ERROR", result);
        return 1;
    }
    std::uint32_t flags = d.GetPrePrintFlags();
    if (!mediaMatches) flags |= kPrePrintMediaDiffers;
    if (!widthMatches) flags |= kPrePrintWidthDiffers;
    d.SetPrePrintFlags(flags);
    return 1;
}

int StoreStatusAndCheckSetting(const StatusReplyView& reply, driverui::CData& d) {
    StoreStatusItems(reply, d);
    return CheckPrintSettingOf(d);
}

int StoreStatusAndCheckSetting(const modeldata::CBidi& status, driverui::CData& d) {
    return StoreStatusAndCheckSetting(ViewOf(status), d);
}

void SetStatusRefreshChecksPrintSetting(bool checks) { g_checksPrintSetting.store(checks); }

bool StatusRefreshChecksPrintSetting() { return g_checksPrintSetting.load(); }

int StoreStatusForEdition(const modeldata::CBidi& status, driverui::CData& d) {
    if (StatusRefreshChecksPrintSetting()) return StoreStatusAndCheckSetting(status, d);
    StoreStatusItems(ViewOf(status), d);
    return 0;
}

int GetStatusWaitFlag(const StatusReplyView& reply, driverui::CData& d) {
    if (!d.HasModelFlag(0x1000)) return 0;
    if (reply.newerCalls) return reply.indication == 1 ? 1 : 0;
    const modeldata::StatusFields& f = reply.fields;
    const int mkiwt = d.GetDriverInfoInt(driverui::Text(u"User Mode Printer Driver Information"), driverui::Text(u"MKIWT"), 0, nullptr);
    if (mkiwt == 1) {
        const bool wait = !f.list24.present || AnyCountedByte(f.list24);
        return wait || AnyCountedByte(f.list29) ? 1 : 0;
    }
    return f.replacement.present || AnyCountedByte(f.list2A) ? 1 : 0;
}

int GetStatusWaitFlag(const modeldata::CBidi& status, driverui::CData& d) { return GetStatusWaitFlag(ViewOf(status), d); }

std::unique_ptr<modeldata::CBidi> CreateBidiStatus(driverui::CData& d) {
    driverui::Text printer, driver;
    if (!d.GetPrinterAndDriverName(printer, driver) || printer.empty() || driver.empty()) return nullptr;
    return std::make_unique<modeldata::CBidi>(d.Host(), driver, printer, nullptr);
}

std::u16string SerialNumberHex(const std::string& serial) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string hex;
    for (std::size_t i = 0; i < serial.size() && i < kSerialHexBytes && serial[i] != 0; ++i) {
        const auto b = static_cast<std::uint8_t>(serial[i]);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
    }
    return hex;
}

void StoreStatusItems(const StatusReplyView& reply, driverui::CData& d) {
    const modeldata::StatusFields& f = reply.fields;
    modeldata::CReg& reg = d.Registry();
    if (d.HasCapability3(0x10000)) {
        StoreFlag(d, kItemHpiInfo, f.record20.present);
        if (f.record20.present)
            reg.SetItem(kItemHighPrecisionId, f.record20.value.data(), f.record20.value.size(), RegView::Both);
    }
    // The serial text ends at its terminator.
    const std::string serial = f.serial.present ? std::string(f.serial.value.c_str()) : std::string();
    if (d.HasCapability3(0x20000)) {
        StoreFlag(d, kItemCriInfo, f.serial.present);
        if (f.serial.present) reg.SetItemString(kItemSerialNo, std::u16string(serial.begin(), serial.end()), RegView::Both);
    }
    if (d.HasCapability3(0x80000)) WriteDword(d, kItemPaperRemain, Holds(f.warnings, 0x00) ? 1 : 0);
    if (const std::uint32_t word = PaperCheckWord(reply, d)) WriteDword(d, kItemPaperCheck, word);
    if (d.HasCapability3(0x200000)) {
        const std::int64_t brs = BrsState(d);
        if (brs >= 0) {
            if (f.serial.present) {
                reg.SetItemString(kItemSerialNo, SerialNumberHex(serial), RegView::Both);
                WriteDword(d, kItemBrsInfo, 8);
            } else {
                WriteDword(d, kItemBrsInfo, (static_cast<std::uint32_t>(brs) & 0x1) | 0x4);
            }
        }
    }
    if (d.HasCapability2(0x200)) {
        if (reply.binary && f.inkField0F.present && !f.inkField0F.value.empty())
            reg.SetItem(kItemInkInfo, f.inkField0F.value.data(), f.inkField0F.value.size(), RegView::Both);
        else
            ResetInkInfoItem(reg);
    }
}

}  // namespace kv::driversystem
