// The settings object's printer-wide items: driver-information file reads, module paths, the
// resource language, the status-monitor setting, registry items of the driver, the printer's
// stored DEVMODE and the device-variant switch.
#include <algorithm>
#include <cstring>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

using modeldata::LoadU32;
using modeldata::StoreU32;

namespace {
constexpr std::uint16_t kItemHjfk = 104;
constexpr std::uint16_t kItemInkInfo = 108;
constexpr std::uint16_t kItemMessageDialog = 120;
constexpr std::uint16_t kItemPlaten = 121;
// The header hands 146 and 147 to GetInfoBlock and SetInfoBlock as plain numbers, and both compare
// the item with kItemIwf to choose the model bit, so the numbers here and there must agree.
constexpr std::uint16_t kItemIwf = 146;
constexpr std::uint16_t kItemHt = 147;
constexpr std::uint16_t kItemRt = 150;
constexpr std::uint16_t kItemDuplexUnit = 265;
constexpr std::uint16_t kItemAutoBinMedia = 276;
constexpr std::uint16_t kItemAutoBinSize = 277;
constexpr char16_t kDriverSection[] = u"User Mode Printer Driver Information";

// Every whole four-character locale id of a list ("0411,0804"), separated by anything that is not
// a hexadecimal digit.
bool ListHasLocale(const Text& list, const Text& id) {
    // Digits and letters of either case count as hexadecimal, and letters are lowered before the
    // comparison, so "040C" in the list matches "040c".
    auto hex = [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && !hex(list[i])) ++i;
        const std::size_t start = i;
        while (i < list.size() && hex(list[i])) ++i;
        // A run counts only at the id's full length: for "0804" in "0411,0804" the run at 0
        // differs and the run at 5 matches. The second test rejects the zero-length run after a
        // trailing separator, which an empty id would otherwise match.
        if (i - start == id.size() && i > start) {
            bool same = true;
            for (std::size_t k = 0; k < id.size() && same; ++k) same = lower(list[start + k]) == lower(id[k]);
            if (same) return true;
        }
    }
    return false;
}
}  // namespace

// Driver-information file ------------------------------------------------------------------------

Text CData::GetDriverInfoString(const Text& section, const Text& key, const Text* fallback, const Text* file) {
    Text path;
    if (file) path = *file;
    else Flnx().GetDataFilePath(path);
    Text value;
    // With an empty path nothing is read and the caller gets the fallback, as for a missing value.
    if (!path.empty() && Host().ReadProfileString(path, section, key, value)) return value;
    return fallback ? *fallback : Text(u"ERROR_DEFAULT");
}

int CData::GetDriverInfoInt(const Text& section, const Text& key, int fallback, const Text* file) {
    const Text none;
    // The empty fallback makes a missing value look like a text without digits, so both end in the
    // caller's number.
    const Text v = GetDriverInfoString(section, key, &none, file);
    std::int64_t n = 0;
    bool any = false, negative = false;
    std::size_t i = 0;
    while (i < v.size() && v[i] == u' ') ++i;
    if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) negative = v[i++] == u'-';
    // Reading stops at the first character that is no digit, so " -12 dpi" gives -12. The bound is
    // tested before each digit, which keeps n far inside 64 bits however long the text is.
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9' && n <= 0x7FFFFFFF; ++i) {
        n = n * 10 + (v[i] - u'0');
        any = true;
    }
    // The limit applies to the magnitude before the sign: "2147483647" is accepted, while
    // "2147483648" and "-2147483648" both give the fallback.
    if (!any || n > 0x7FFFFFFF) return fallback;
    return static_cast<int>(negative ? -n : n);
}

int CData::GetDriverVersion(Text& version) {
    const Text none;
    const Text v = GetDriverInfoString(u"VersionInformation", u"DriverVersion", &none, nullptr);
    // Accepts 2 to 31 characters; for any other length version keeps what the caller had in it.
    if (v.size() >= 32 || v.size() <= 1) return 0;
    version = v;
    return 1;
}

int CData::IsAvoidClipLocale(const Text& locale) {
    const Text none;
    Text list = GetDriverInfoString(u"AvoidClip", u"Lcid", &none, nullptr);
    // Only the first 260 characters of the list take part; ids beyond them are not seen.
    if (list.size() > 260) list.resize(260);
    if (list.empty() || locale.empty()) return 0;
    // The caller's whole locale id is compared with every whole id of the list ("04" is not in
    // "0411,0804"; "0411" is).
    return ListHasLocale(list, locale) ? 1 : 0;
}

int CData::ReadDriverInfoKeyPath(std::uint16_t key, Text& path) {
    Text file, value;
    if (!Flnx().GetDataFilePath(file) || !modeldata::CFlnx::ReadDriverInfoKey(Host(), key, value, file)) {
        path.clear();
        return 0;
    }
    modeldata::CFlnx::PrependDirectory(value, file, true);
    // The limit is tested on the finished path, after PrependDirectory has worked on it, and a
    // longer path is refused with an empty result instead of being cut.
    if (value.size() > modeldata::kMaxPathChars) {
        path.clear();
        return 0;
    }
    path = value;
    return 1;
}

int CData::GetModulePathByKey(std::uint16_t key, Text& path) {
    // On failure the path is emptied, so a caller who reuses a Text doesn't keep an earlier path.
    if (Flnx().GetKeyPathFromDataFile(key, path)) return 1;
    path.clear();
    return 0;
}

int CData::GetOutputResourceNumber(std::int32_t* number) {
    Text path;
    if (!number || !ReadDriverInfoKeyPath(15, path)) return 0;
    const Text name = modeldata::FileNamePart(path);
    std::int64_t n = 0;
    std::size_t i = 0;
    // The number is the run of digits that starts the file name: "12res.dll" gives 12, and a name
    // without leading digits gives 0, still with result 1. The loop stops once n passes
    // 0x7FFFFFFF, and the value is then held at that maximum.
    for (; i < name.size() && name[i] >= u'0' && name[i] <= u'9' && n <= 0x7FFFFFFF; ++i) n = n * 10 + (name[i] - u'0');
    *number = static_cast<std::int32_t>(std::min<std::int64_t>(n, 0x7FFFFFFF));
    return 1;
}

void CData::ReadResourceLanguage() {
    Text module;
    // 1033 (0x0409, US English) stands in when the language module names no resource module.
    SetUiLanguage(Flnx().GetUIResModule(module) ? Host().ResourceLanguage(module) : 1033);
}

// Printer data and the printer ---------------------------------------------------------------------

int CData::ReadStatusMonitorSetting(std::uint32_t* value) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    // Fewer than four bytes count as no setting, because LoadU32 reads four; *value is then left
    // alone.
    if (!value || engine_.ReadPrinterData(m_hPrinter, u"STMSetting", type, data) != 0 || data.size() < 4) return 0;
    const std::uint32_t v = LoadU32(data.data());
    *value = v == 2 ? 1 : v;
    return 1;
}

int CData::GetPrinterAndDriverName(Text& printer, Text& driver) {
    PrinterInfo info;
    if (!engine_.GetPrinterInfo(m_hPrinter, info)) return 0;
    printer = info.printerName;
    driver = info.driverName;
    return 1;
}

int CData::GetPrinterDevMode(DriverDevMode* out) {
    PrinterInfo info;
    if (!out || !engine_.GetPrinterInfo(m_hPrinter, info) || info.devMode.empty()) return 0;
    // Never more than the spooler's copy holds; the rest of the block is zero.
    std::memset(out, 0, kDevModeSize);
    std::memcpy(out, info.devMode.data(), std::min(info.devMode.size(), kDevModeSize));
    CDevMode view(out);
    // This adjusts only the caller's copy; the DEVMODE stored with the printer changes only
    // through SetPrinterDevMode.
    if (view.GetColorManagement() != 1 && view.GetIcmMethod() == 2)
        view.SetIcmMethod(view.TestBits(Bits::State456, 0x4000) ? 1u : 3u);
    return 1;
}

int CData::SetPrinterDevMode(const DriverDevMode& devMode) {
    // The write goes by m_szPrinterName, while GetPrinterDevMode reads through m_hPrinter, so the
    // name and the handle must stand for the same printer.
    return engine_.WritePrinterDevMode(m_szPrinterName, reinterpret_cast<const std::uint8_t*>(&devMode), kDevModeSize) ? 1 : 0;
}

// Registry items ---------------------------------------------------------------------------------

int CData::GetTempFolder(Text& folder) {
    Text stored;
    // An empty or overlong stored folder is treated like a missing one.
    if (Registry().GetItemString(114, stored) == 0 && !stored.empty() && stored.size() <= modeldata::kMaxPathChars) {
        folder = stored;
        return 1;
    }
    // Not the Windows directory stored for the user: the user's own temporary folder, as asked.
    folder = engine_.TempDirectory();
    return 1;
}

int CData::IsHjfkOptionSet() {
    std::vector<std::uint8_t> data;
    // Written with four bytes and read with four: a shorter value is no setting.
    if (Registry().GetItem(kItemHjfk, data) != 0 || data.size() < 4) return 0;
    return LoadU32(data.data()) == 1;
}

long CData::SetHjfkOption(std::uint32_t value) {
    std::uint8_t bytes[4];
    StoreU32(bytes, value);
    return Registry().SetItem(kItemHjfk, bytes, sizeof bytes, modeldata::RegView::Both);
}

long CData::GetMessageDialogFlag(std::uint32_t* value) {
    // 2 is the system's "file not found" code, so a null pointer reports the same as a missing
    // registry value.
    if (!value) return 2;
    return Registry().GetItemDword(kItemMessageDialog, *value);
}

long CData::SetMessageDialogFlag(std::uint32_t value) {
    std::uint8_t bytes[4];
    StoreU32(bytes, value);
    return Registry().SetItem(kItemMessageDialog, bytes, sizeof bytes, modeldata::RegView::Both);
}

long CData::GetPlatenInfo(std::uint32_t* value) {
    if (!value) return 2;
    return Registry().GetItemDword(kItemPlaten, *value);
}

long CData::SetPlatenInfo(std::uint32_t value) { return Registry().SetItemDword(kItemPlaten, value, modeldata::RegView::Both); }

int CData::GetInfoBlock(std::uint16_t item, std::uint8_t* out) {
    // Item 146 needs bit 1 of the model's option word (header value 0x0C), item 147 bit 2; the
    // count of the default is one byte of the header each (0x4C, 0x4D).
    const std::uint32_t bit = item == kItemIwf ? 1 : 2;
    if (!out || !TestModelValue0C(bit)) return 0;
    std::vector<std::uint8_t> data;
    // Only a block of exactly 8 bytes is taken as stored; any other size falls through to the
    // model's default.
    if (Registry().GetItem(item, data) == 0 && data.size() == 8) {
        std::memcpy(out, data.data(), 8);
        return 1;
    }
    std::uint32_t count = 0;
    if (item == kItemIwf) GetModelByte4C(&count);
    else GetModelByte4D(&count);
    // Byte 0 holds the count and the entries follow it, so at most 7 fit in the 8 bytes.
    count = std::min<std::uint32_t>(count, 7);
    std::memset(out, 0, 8);
    out[0] = static_cast<std::uint8_t>(count);
    // With a count of 3, item 146 gives 03 32 32 32 00 00 00 00 in hexadecimal and item 147 gives
    // 03 followed by zeros. The result is 0 although out is filled; out stays untouched only when
    // the first test fails.
    for (std::uint32_t i = 1; i <= count; ++i) out[i] = item == kItemIwf ? 0x32 : 0;
    return 0;
}

int CData::SetInfoBlock(std::uint16_t item, const std::uint8_t* block) {
    const std::uint32_t bit = item == kItemIwf ? 1 : 2;
    if (!block || !TestModelValue0C(bit)) return 0;
    Registry().SetItem(item, block, 8, modeldata::RegView::Both);
    return 1;
}

int CData::EnsurePrinterRegistryKey(int scope) {
    const modeldata::RegView view =
        scope == 1 ? modeldata::RegView::View64 : scope == 2 ? modeldata::RegView::View32 : modeldata::RegView::Both;
    const Text key = Registry().KeyPath(0);
    if (key.empty()) return 0;
    // Selector 100 is the machine hive.
    return Registry().CreatePortKey(key, 100, view) == 0 ? 1 : 0;
}

std::uint32_t CData::GetRtInfo() {
    std::uint32_t v = 0;
    // 0 can mean a model without this capability, a missing item or a stored 0; the caller can't
    // tell them apart.
    if (!TestModelCapsB(0x4000) || Registry().GetItemDword(kItemRt, v) != 0) return 0;
    return v;
}

int CData::SetRtInfo(std::uint32_t value) {
    if (!TestModelCapsB(0x4000)) return 0;
    Registry().SetItemDword(kItemRt, value, modeldata::RegView::Both);
    return 1;
}

int CData::GetDuplexUnitInfo() {
    std::uint32_t v = 0;
    // The first read without a stored item derives the value from the model and stores it. Later
    // reads find the item and no longer ask the model, so a value from SetDuplexUnitInfo takes
    // precedence.
    if (Registry().GetItemDword(kItemDuplexUnit, v) != 0) {
        v = (TestModelCapsE(0x20) || TestModelCapsE(0x80000)) ? 1 : 0;
        Registry().SetItemDword(kItemDuplexUnit, v);
    }
    return static_cast<int>(v);
}

long CData::SetDuplexUnitInfo(std::uint32_t value) { return Registry().SetItemDword(kItemDuplexUnit, value); }

std::uint32_t CData::GetRegistryItem276() {
    std::uint32_t v = 0;
    if (Registry().GetItemDword(kItemAutoBinMedia, v) == 0) return v;
    // The default is worked out on each such call and not stored, unlike the duplex unit's.
    return static_cast<std::uint32_t>(GetDefaultAutoBinMedia());
}

int CData::GetDefaultAutoBinMedia() {
    if (!EnsureLoaded()) return 0;
    const std::uint32_t n = std::uint32_t(MediaListCount()) + GetCustomMediaCount();
    // Indexes run through the model's media first and the custom media after them, and the first
    // with flag 16 wins. The 0xFFFF bound keeps the index within the 16 bits GetMediaFlags08
    // takes. Result 0 means either the first medium or none found.
    for (std::uint32_t i = 0; i < n && i < 0xFFFF; ++i) {
        std::uint32_t flags = 0;
        if (GetMediaFlags08(static_cast<std::uint16_t>(i), &flags) && (flags & 16)) return static_cast<int>(i);
    }
    return 0;
}

// Device variants ----------------------------------------------------------------------------------

int CData::IsDeviceVariantChanged() {
    modeldata::CurrentDevice current{};
    // Without a current variant there is nothing to compare, which counts as unchanged.
    if (!GetDeviceVariantInfo(&current)) return 0;
    std::uint8_t id[16];
    GetDevModeVariantId(id, sizeof id);
    return std::memcmp(id, current.key, sizeof id) != 0;
}

long CData::WriteDeviceVariantBlock(const modeldata::CurrentDevice& block) {
    return Registry().SetItem(kItemInkInfo, &block, sizeof block, modeldata::RegView::Both);
}

int CData::SelectDeviceVariant(std::uint16_t index) {
    modeldata::CurrentDevice current{};
    GetDeviceVariantInfo(&current);
    // 0 means nothing was written: the variant is already current, or the index has no id.
    if (FindDeviceVariant(current.key) == index) return 0;
    std::uint8_t id[16] = {};
    if (!GetDeviceVariantId(index, id)) return 0;
    // Starting from the current block keeps its other fields; only valid, keyWidth and key are
    // replaced.
    modeldata::CurrentDevice block = current;
    block.valid = 1;
    block.keyWidth = GetDeviceKeyWidth();
    std::memcpy(block.key, id, sizeof id);
    WriteDeviceVariantBlock(block);
    return 1;
}

int CData::SwitchDeviceVariant(const std::uint8_t* variantRecord) {
    // Refused while a DEVMODE is already saved, since the switch needs PushDevMode and PopDevMode
    // for itself.
    if (!variantRecord || HasSavedDevMode()) return 0;
    GlobalBlock block(GlobalAllocLocked(kDevModeSize));
    if (!block) return 0;
    auto* devMode = static_cast<DriverDevMode*>(block.get());
    if (!GetPrinterDevMode(devMode)) return 0;
    // Bytes 8 to 23 of the record are the variant id. It goes into the DEVMODE before the push, so
    // the pushed settings already name the target variant.
    std::memcpy(devMode->abDeviceVariantId, variantRecord + 8, 16);
    // The current-variant item as it was: the switch writes a temporary one and puts this back on
    // every path.
    std::vector<std::uint8_t> saved;
    const bool hadItem = Registry().GetItem(kItemInkInfo, saved) == 0 && saved.size() == sizeof(modeldata::CurrentDevice);
    // The push comes before the item is touched, so a failure here leaves nothing to put back.
    // From this point on there must be no early return: the pop and the restore below have to run.
    if (!PushDevMode(devMode)) return 0;
    if (hadItem) {
        modeldata::CurrentDevice temporary{};
        std::memcpy(&temporary, saved.data(), sizeof temporary);
        // Only the key differs from the saved item. When no item of the right size existed, none
        // is written here and none is restored.
        std::memcpy(temporary.key, variantRecord + 8, 16);
        WriteDeviceVariantBlock(temporary);
    }
    // The reload makes the object take up the temporary item before the DEVMODE is imported;
    // importing first would work on data loaded for the old variant.
    Unload();
    EnsureLoaded();
    ImportDevMode(devMode, kDevModeSize);
    PopDevMode(devMode);
    // The outcome is kept, not returned at once, because the item must be restored even when the
    // printer refuses the DEVMODE.
    const int stored = SetPrinterDevMode(*devMode);
    if (hadItem) Registry().SetItem(kItemInkInfo, saved.data(), saved.size(), modeldata::RegView::Both);
    // The second reload has to follow the restore, so that the object ends up loaded with the
    // original item in place.
    Unload();
    EnsureLoaded();
    return stored;
}

}  // namespace kv::driverui
