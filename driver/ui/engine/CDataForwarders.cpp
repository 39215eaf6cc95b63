// The settings object's forwarders to the driver-information file (CFlnx), the registry items
// (CReg) and the watermark file (CWat), and the printer-wide items of the registry and the
// spooler's printer data that the property sheets and the entry points reach through it: the
// dialog position, items 119, 259 and 277, the auto-bin defaults, the printer-data values and
// the system folders.
#include <algorithm>
#include <cstring>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {

constexpr std::uint16_t kItemDialogPosition = 184;
constexpr std::uint16_t kItemBrs = 259;
constexpr std::uint16_t kItemAutoBinMedia = 276;
constexpr std::uint16_t kItemAutoBinSize = 277;
// 2 is ERROR_FILE_NOT_FOUND in the Windows error codes, so a refused argument or selector looks to
// the caller like an absent value.
constexpr long kNotFound = 2;

// A path operation: 1 with the path, or 0 with an empty path.
int PathResult(int found, Text& path) {
    // An overlong path is refused whole instead of being cut, since a cut path would name another
    // file. The caller then gets the same 0 and empty text as for a path that was not found.
    if (!found || path.size() > modeldata::kMaxPathChars) {
        path.clear();
        return 0;
    }
    return 1;
}

bool IsOneOf(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

}  // namespace

// Driver-information file ------------------------------------------------------------------------

int CData::GetDriverInfoFilePath(Text& path) { return PathResult(Flnx().GetDataFilePath(path), path); }
// The first argument fills path and PathResult takes the same object by reference, so it checks
// the filled text whichever argument is evaluated first. The other path forwarders rely on this
// too.
int CData::GetWatermarkFilePath(Text& path) { return PathResult(Flnx().GetWatermarkFilePath(path), path); }
int CData::GetUIResModulePath(Text& path) { return PathResult(Flnx().GetUIResourceModulePath(path), path); }
int CData::GetUIResModuleName(Text& path) { return PathResult(Flnx().GetUIResModule(path), path); }
int CData::GetHelpFilePath(Text& path) { return PathResult(Flnx().GetLocalizedHelpFilePath(path), path); }
int CData::GetDriverHelpFilePath(Text& path) { return PathResult(Flnx().GetHelpFileByLanguage(path), path); }
// The model name passes the same length check as a path, so a name above kMaxPathChars comes back
// empty with 0.
int CData::GetModelName(Text& name) { return PathResult(Flnx().GetModelName(name), name); }
int CData::GetUIModulePath(Text& path, int bFullPath) { return PathResult(Flnx().GetUIModulePath(path, bFullPath != 0), path); }
int CData::GetOutputModulePath(Text& path) { return PathResult(Flnx().GetOutputModulePath(path), path); }
int CData::GetUtilityModulePath(Text& path) { return PathResult(Flnx().GetUtilityModulePath(path), path); }
int CData::GetPreviewModulePath(Text& path) { return PathResult(Flnx().GetPreviewModule(path), path); }

std::uint16_t CData::CreateTextWatermarkFile(std::uint8_t* record) { return CWat::CreateTextWatermarkFile(record, 1); }

void CData::SetPrinterName(const char16_t* pName) {
    std::size_t n = 0;
    // At most 259 characters are counted, so the terminator below lands at index 259 at the
    // latest. A name of 300 characters keeps its first 259, and a null name leaves n at 0 and
    // stores an empty name.
    if (pName)
        while (n < 259 && pName[n]) ++n;
    std::copy(pName ? pName : u"", (pName ? pName : u"") + n, m_szPrinterName);
    m_szPrinterName[n] = 0;
}

// Registry forwarders -------------------------------------------------------------------------------

long CData::RegGetItem(std::uint16_t item, std::vector<std::uint8_t>& data) { return Registry().GetItem(item, data); }
long CData::RegSetItem(std::uint16_t item, const void* data, std::size_t size, modeldata::RegView view) {
    return Registry().SetItem(item, data, size, view);
}
long CData::RegGetItemDword(std::uint16_t item, std::uint32_t& value) { return Registry().GetItemDword(item, value); }
long CData::RegSetItemDword(std::uint16_t item, std::uint32_t value, modeldata::RegView view) {
    return Registry().SetItemDword(item, value, view);
}

long CData::RegQueryValue(const Text& key, const Text& value, int selector, std::vector<std::uint8_t>& data) {
    // Selector 100 stands for the local machine root and is the one value taken here. Everything
    // else, and an empty key that would address the root itself, is turned away before the
    // registry is touched.
    if (selector != 100 || key.empty()) return kNotFound;
    return Registry().GetKeyValue(modeldata::RegRoot::LocalMachine, key, value, data);
}

long CData::RegSetValue(const Text& key, const Text& value, int selector, modeldata::RegType type,
                        const std::uint8_t* data, std::size_t size) {
    if (selector != 100 || key.empty()) return kNotFound;
    return Registry().SetKeyValue(modeldata::RegRoot::LocalMachine, key, value, type, data, size, true);
}

long CData::RegDeleteKeyTree(const char16_t* pPath, int selector, modeldata::RegView views) {
    if (!Registry().IsInitialised() || !pPath) return kNotFound;
    Text path(pPath);
    if (path.size() > modeldata::kMaxPathChars - 1) path.resize(modeldata::kMaxPathChars - 1);
    // The listed selectors are passed on with the path, and 100 goes to the local machine root.
    // The list has gaps: 12, 13, 14 and 17 fall through to kNotFound and delete nothing.
    if (IsOneOf(selector, {5, 6, 7, 8, 9, 10, 11, 15, 16, 18, 19})) return Registry().DeletePortKeyTree(path, selector, views);
    if (selector == 100) return Registry().DeleteKeyTree(modeldata::RegRoot::LocalMachine, path, views);
    return kNotFound;
}

long CData::RegDeleteKey(const char16_t* pPath, int selector, modeldata::RegView views) {
    if (!Registry().IsInitialised() || !pPath) return kNotFound;
    const Text path(pPath);
    // The range is narrower than in RegDeleteKeyTree: selector 5 or 15 is accepted there but gives
    // kNotFound here. Both calls below are the forms that remove a key if it is empty, not a whole
    // tree.
    if (selector >= 8 && selector <= 10) return Registry().DeletePortKeyIfEmpty(path, selector, views);
    if (selector == 100) return Registry().DeleteKeyIfEmpty(modeldata::RegRoot::LocalMachine, path, views);
    return kNotFound;
}

int CData::GetCcmKeyPath(char16_t* buffer, std::size_t size, const char16_t* pName) {
    return modeldata::CReg::MakeCcmKeyPath(buffer, size, pName);
}

long CData::GetCcmFlag(const char16_t* pName, std::vector<std::uint8_t>& data) {
    char16_t key[modeldata::kMaxPathChars + 1] = {};
    // The size is passed as a count of characters, not bytes. If the key path cannot be built, the
    // registry is not read and data stays as the caller gave it.
    if (!pName || !modeldata::CReg::MakeCcmKeyPath(key, sizeof key / sizeof key[0], pName)) return kNotFound;
    return Registry().GetKeyValue(modeldata::RegRoot::LocalMachine, key, u"Flag", data);
}

// Printer-wide items ---------------------------------------------------------------------------------

long CData::GetRegistryItem119(std::uint32_t* pValue) {
    (void)pValue;
    // The caller's variable is left untouched, so the result has to be checked before the value is
    // used.
    return kNotFound;
}

long CData::SetRegistryItem119(std::uint32_t value) {
    (void)value;
    return kNotFound;
}

long CData::GetDialogPosition(std::uint8_t position[16]) {
    if (!position) return kNotFound;
    std::vector<std::uint8_t> data;
    const long r = Registry().GetItem(kItemDialogPosition, data);
    // The caller's 16 bytes are cleared even when the read failed, so they never keep old
    // contents. A shorter item fills the front only: 8 stored bytes give those 8 followed by 8
    // zeros. A longer one is cut to 16.
    std::memset(position, 0, 16);
    if (r == 0) std::memcpy(position, data.data(), std::min<std::size_t>(data.size(), 16));
    return r;
}

long CData::SetDialogPosition(const std::uint8_t position[16]) {
    if (!position) return kNotFound;
    // The item is written with the same 16 bytes that GetDialogPosition hands back.
    return Registry().SetItem(kItemDialogPosition, position, 16, modeldata::RegView::Both);
}

long CData::GetRegistryItem259(std::uint32_t* pValue) {
    if (!pValue) return kNotFound;
    std::uint32_t v = 0;
    // A failed read gives 0, so only the result tells it from a stored 0.
    const long r = Registry().GetItemDword(kItemBrs, v);
    *pValue = r == 0 ? v : 0;
    return r;
}

long CData::SetRegistryItem259(std::uint32_t value) { return Registry().SetItemDword(kItemBrs, value); }

// The value is a position in the paper list, not a paper code, as the comparison in
// IsAutoBinDefault shows. When the item cannot be read, the default paper for the current source
// mask takes its place, and the caller is not told which of the two it got.
std::uint32_t CData::GetRegistryItem277() {
    std::uint32_t v = 0;
    if (Registry().GetItemDword(kItemAutoBinSize, v) == 0) return v;
    return FindDefaultPaperForMask(GetCurrentSourceMask());
}

// Tells whether the current media and paper are the auto-bin defaults. The media indexes are
// compared directly. The paper is held as a code, so it is first turned into a list position that
// can be compared with item 277.
int CData::IsAutoBinDefault() {
    if (!EnsureLoaded()) return 0;
    if (GetRegistryItem276() != GetCurrentMediaTypeIndex()) return 0;
    const std::uint32_t size = GetRegistryItem277();
    const int code = GetPaperCodeField();
    for (std::uint16_t i = 0; i < PaperCount(); ++i) {
        std::int32_t c = 0;
        // The first built-in paper with this code settles the answer, and user papers are not
        // looked at after that.
        if (GetPaperId(i, &c) && c == code) return size == i ? 1 : 0;
    }
    std::uint16_t user = 0;
    // User papers are numbered after the built-in ones. With 40 built-in papers, user paper 3 has
    // position 43, so the size item must be 43 for a match.
    if (FindUserPaperByCode(code, &user)) return size == std::uint32_t(PaperCount()) + user ? 1 : 0;
    // A code found in neither list is treated as position 0.
    return size == 0 ? 1 : 0;
}

long CData::GetPrinterDataValue(PrinterHandle hPrinter, const char16_t* pName, std::uint32_t* pType, std::uint8_t* pData,
                                std::uint32_t size, std::uint32_t* pNeeded) {
    // pData must not be null even when the caller only wants the size; it passes size 0 with a
    // real pointer for that.
    if (!pName || !pType || !pData || !pNeeded) return kNotFound;
    std::vector<std::uint8_t> data;
    const long r = engine_.ReadPrinterData(hPrinter, pName, *pType, data);
    // On a read error *pNeeded is not written, so it is meaningful only for results 0 and 234.
    if (r != 0) return r;
    *pNeeded = static_cast<std::uint32_t>(data.size());
    // 234 is ERROR_MORE_DATA. *pNeeded already holds the full size and nothing has been copied, so
    // the caller can come back with a larger buffer.
    if (data.size() > size) return 234;
    std::memcpy(pData, data.data(), data.size());
    return 0;
}

long CData::SetPrinterDataValue(PrinterHandle hPrinter, const char16_t* pName, std::uint32_t type, const std::uint8_t* pData,
                                std::uint32_t size) {
    // Type 1 is REG_SZ. This test must stay first: a string with a null name or null data reports
    // 2, while the next test would report 87, ERROR_INVALID_PARAMETER. For other types null data
    // is accepted as long as size is 0.
    if (type == 1 && (!pName || !pData)) return kNotFound;
    if (!pName || (!pData && size)) return 87;
    return engine_.WritePrinterData(hPrinter, pName, type, pData, size);
}

int CData::ReadMakerKeyValueFromRegistry(const Text& suffix, const Text& valueName, char16_t* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) return 0;
    // The buffer is emptied before anything can fail, so a result of 0 leaves an empty string.
    buffer[0] = 0;
    const Text key = u"SOFTWARE\\Norda\\" + Registry().DriverName() + suffix;
    std::vector<std::uint8_t> data;
    // Without a driver name the key would lose its middle part and point at a different branch, so
    // that case ends before the read.
    if (Registry().DriverName().empty() ||
        Registry().GetKeyValue(modeldata::RegRoot::LocalMachine, key, valueName, data) != 0)
        return 0;
    // A string value: at most the caller's capacity, always terminated.
    const std::size_t chars = std::min(data.size() / 2, capacity - 1);
    // Each character is built from two bytes, low byte first: 0x41 0x00 gives 0x0041. An odd last
    // byte is dropped by the division above.
    for (std::size_t i = 0; i < chars; ++i)
        buffer[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    // This covers data stored without its own terminator. Six bytes for a two-letter string give
    // three units, the last being the stored zero, and this adds one more at index 3. With
    // capacity 3 just the two letters are copied and this zero ends them.
    buffer[chars] = 0;
    return 1;
}

int CData::GetSystemFolder(Text& folder) { return Flnx().GetSystemDirectory(folder); }
int CData::GetWindowsFolder(Text& folder) { return Flnx().GetWindowsDirectory(folder); }

int CData::ResetToDefaults() { return RestoreDefaultSettings(); }

}  // namespace kv::driverui
