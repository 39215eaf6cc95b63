/*
 * Reads, writes and deletes the printer driver's registry data by item number, by key selector or
 * by a key the caller names. An item number is looked up in a table that gives root, selector,
 * value name and type; the selector becomes a path built from the stored names, and that path
 * decides whether the host or the registry-service module does the access. Creating, listing and
 * deleting keys takes the same fork, while OpenKey asks the host alone. A last group of calls
 * hands its request to an application-interface file reader made for that one call. A driver name
 * must be stored before the numbered items and port keys can be used.
 */
#include "driver/ui/modeldata/CReg.h"

#include <algorithm>
#include <iterator>

#include "driver/ui/system/CQYAppIFFile.h"

namespace kv::modeldata {

namespace {

// FindItem searches by number, so the order has no meaning (185 stands after 186), but a number
// must stay unique because the first match wins. Items 103 and 114 name the same value: writing or
// deleting one changes the other. SetItem takes root, type and name from here but the size from
// its caller.
constexpr RegItem kItems[] = {
    // Items 0 to 19 and 21: the unnamed value of the key of the same selector.
    {0, RegRoot::LocalMachine, 0, RegType::String, 520, ""},
    {1, RegRoot::LocalMachine, 1, RegType::String, 520, ""},
    {2, RegRoot::LocalMachine, 2, RegType::String, 520, ""},
    {3, RegRoot::LocalMachine, 3, RegType::String, 520, ""},
    {4, RegRoot::LocalMachine, 4, RegType::String, 520, ""},
    {5, RegRoot::LocalMachine, 5, RegType::String, 520, ""},
    {6, RegRoot::LocalMachine, 6, RegType::String, 520, ""},
    {7, RegRoot::LocalMachine, 7, RegType::String, 520, ""},
    {8, RegRoot::LocalMachine, 8, RegType::String, 520, ""},
    {9, RegRoot::LocalMachine, 9, RegType::String, 520, ""},
    {10, RegRoot::LocalMachine, 10, RegType::String, 520, ""},
    {11, RegRoot::LocalMachine, 11, RegType::String, 520, ""},
    {12, RegRoot::LocalMachine, 12, RegType::String, 520, ""},
    {13, RegRoot::LocalMachine, 13, RegType::String, 520, ""},
    {14, RegRoot::LocalMachine, 14, RegType::String, 520, ""},
    {15, RegRoot::LocalMachine, 15, RegType::String, 520, ""},
    {16, RegRoot::LocalMachine, 16, RegType::String, 520, ""},
    {17, RegRoot::LocalMachine, 17, RegType::String, 520, ""},
    {18, RegRoot::LocalMachine, 18, RegType::String, 520, ""},
    {19, RegRoot::LocalMachine, 19, RegType::String, 520, ""},
    {21, RegRoot::LocalMachine, 21, RegType::String, 520, ""},
    {101, RegRoot::LocalMachine, 0, RegType::Binary, 16, "RYX_TIME"},
    {102, RegRoot::LocalMachine, 0, RegType::Binary, 256, "RYX_STATUS"},
    {103, RegRoot::LocalMachine, 21, RegType::String, 520, "TempFilePath"},
    {104, RegRoot::LocalMachine, 0, RegType::Binary, 2, "RYX_HJFKOPTION"},
    {105, RegRoot::LocalMachine, 1, RegType::String, 520, "QYFilesPath"},
    {107, RegRoot::LocalMachine, 1, RegType::Binary, 2, "PMFlag"},
    {108, RegRoot::LocalMachine, 0, RegType::Binary, 32, "INKINF"},
    {109, RegRoot::LocalMachine, 0, RegType::Dword, 4, "INKCHECK"},
    {110, RegRoot::LocalMachine, 0, RegType::Dword, 4, "RyxPaperFlag"},
    {111, RegRoot::LocalMachine, 1, RegType::Dword, 4, "PaperCheck"},
    {112, RegRoot::LocalMachine, 0, RegType::Binary, 20, "RYX_PRNSTATUS"},
    {113, RegRoot::LocalMachine, 0, RegType::Binary, 4, "RYX_FLAG"},
    {114, RegRoot::LocalMachine, 21, RegType::String, 520, "TempFilePath"},
    {115, RegRoot::LocalMachine, 0, RegType::Dword, 4, "CUTTERINFO"},
    {116, RegRoot::LocalMachine, 0, RegType::Binary, 112, "RYX_HEADID"},
    {120, RegRoot::CurrentUser, 1, RegType::Dword, 4, "MESDLG_FLAG"},
    {121, RegRoot::LocalMachine, 1, RegType::Dword, 4, "PLATENINF"},
    {125, RegRoot::LocalMachine, 21, RegType::String, 520, "TempFilePathUser"},
    {126, RegRoot::LocalMachine, 1, RegType::String, 520, "TolvParamFile"},
    {127, RegRoot::LocalMachine, 1, RegType::Dword, 4, "Silent"},
    {128, RegRoot::LocalMachine, 0, RegType::Dword, 4, "RYX_STACKER"},
    {129, RegRoot::LocalMachine, 0, RegType::Dword, 4, "RYX_PGPOS"},
    {130, RegRoot::LocalMachine, 0, RegType::Dword, 4, "RYX_OVTEMP"},
    {131, RegRoot::LocalMachine, 0, RegType::Dword, 4, "QY_BININFO"},
    {134, RegRoot::LocalMachine, 0, RegType::Dword, 4, "QY_INKLEVEL"},
    {135, RegRoot::LocalMachine, 6, RegType::String, 520, "Path"},
    {136, RegRoot::LocalMachine, 8, RegType::String, 520, "Path"},
    {137, RegRoot::LocalMachine, 9, RegType::String, 520, "Path"},
    {138, RegRoot::LocalMachine, 10, RegType::String, 520, "Path"},
    {139, RegRoot::LocalMachine, 10, RegType::Dword, 4, "AllowMonitoring"},
    {141, RegRoot::LocalMachine, 12, RegType::Dword, 4, "DevIDNoChkTime"},
    {142, RegRoot::LocalMachine, 13, RegType::Dword, 4, "StatusNoChkTime"},
    {143, RegRoot::LocalMachine, 14, RegType::Dword, 4, "SS_RyxRcvCmdTimeOut"},
    {144, RegRoot::LocalMachine, 15, RegType::String, 520, "LPTSA"},
    {146, RegRoot::LocalMachine, 0, RegType::Binary, 8, "QYIWF_INFO"},
    {147, RegRoot::LocalMachine, 0, RegType::Binary, 8, "QYHT_INFO"},
    {150, RegRoot::LocalMachine, 0, RegType::Dword, 4, "QYRT_INFO"},
    {151, RegRoot::LocalMachine, 1, RegType::Dword, 4, "STMSetting"},
    {156, RegRoot::LocalMachine, 0, RegType::Dword, 4, "HPIInfo"},
    {157, RegRoot::LocalMachine, 0, RegType::Binary, 0, "HighPrecisionID"},  // the caller's size
    {158, RegRoot::LocalMachine, 0, RegType::Dword, 4, "CRIInfo"},
    {159, RegRoot::LocalMachine, 0, RegType::String, 520, "SerialNo"},
    {162, RegRoot::LocalMachine, 0, RegType::Dword, 4, "PaperRemain"},
    {184, RegRoot::CurrentUser, 3, RegType::Binary, 16, "DLGPOS"},
    {186, RegRoot::LocalMachine, 0, RegType::Dword, 4, "SpoolPathState"},  // the value name is ours
    {185, RegRoot::LocalMachine, 1, RegType::Dword, 4, "PMSetting"},
    {259, RegRoot::LocalMachine, 0, RegType::Dword, 4, "BRSInfo"},
    {263, RegRoot::LocalMachine, 0, RegType::Dword, 4, "PPCK"},
    {265, RegRoot::LocalMachine, 0, RegType::Dword, 4, "DUPLEXINFO"},
    {266, RegRoot::LocalMachine, 0, RegType::Dword, 4, "PRINTPREVIEWOFF"},
    {267, RegRoot::LocalMachine, 0, RegType::Dword, 4, "AUTO_OFF_TIME"},
    {268, RegRoot::LocalMachine, 0, RegType::Dword, 4, "SLEEP_TIME"},
    {276, RegRoot::LocalMachine, 0, RegType::Dword, 4, "AUTO_BIN_DEF_MEDIA"},
    {277, RegRoot::LocalMachine, 0, RegType::Dword, 4, "AUTO_BIN_DEF_SIZE"},
    {281, RegRoot::LocalMachine, 0, RegType::Binary, 0, "IKInfo"},  // the caller's size
    {284, RegRoot::LocalMachine, 0, RegType::Dword, 4, "ColorInkSave"},
    {286, RegRoot::LocalMachine, 0, RegType::String, 520, "QY_DEVSTR"},
};

// Folds only a to z, so the result does not depend on the locale. The comparison is by characters,
// not by path parts, and ends with the prefix: whatever follows it in the text is not looked at.
bool StartsWithNoCase(const Text& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char16_t a = text[i], b = static_cast<char16_t>(static_cast<unsigned char>(prefix[i]));
        if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
        if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
        if (a != b) return false;
    }
    return true;
}

// Runs an access in the view asked for; Both runs it in the 64-bit and then the 32-bit view and
// reports 1 unless both succeeded.
template <typename Access>
long InViews(RegView view, Access access) {
    if (view != RegView::Both) return access(view);
    // The 32-bit access runs even when the 64-bit one failed, and the two codes are not kept:
    // results of 0 and 2 give 1. A single view passes its own code through.
    const long a = access(RegView::View64);
    const long b = access(RegView::View32);
    return a == 0 && b == 0 ? 0 : 1;
}

// The words of a text, split at blanks and tabs.
std::vector<Text> Words(const Text& text) {
    std::vector<Text> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(u" \t", start);
        const std::size_t stop = end == Text::npos ? text.size() : end;
        // Two separators in a row give stop == start and add no word, so "A  B" yields just "A"
        // and "B".
        if (stop > start) words.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return words;
}

// Every word of a stands in b (words compare exactly).
bool WordsWithin(const std::vector<Text>& a, const std::vector<Text>& b) {
    // Order and repetition do not matter, and an empty a stands within any b.
    return std::all_of(a.begin(), a.end(), [&](const Text& w) { return std::find(b.begin(), b.end(), w) != b.end(); });
}

}  // namespace

// Selectors 132 and 133 append the caller's text without a separator: with driver "X1", the text
// "\Sub" opens "SOFTWARE\Norda\X1 RIDOZER\Sub". The key argument is changed only by the word
// search of selector 189.
std::unique_ptr<IRegKeyReader> CReg::OpenKey(Text& key, std::uint16_t selector, RegView view) const {
    // An empty key would open the root itself.
    if (!IsInitialised() || ((selector == 100 || selector == 189) && key.empty())) return nullptr;
    // One reader stands for one view, so Both cannot be served and becomes the default view.
    const RegView v = view == RegView::Both ? RegView::Native : view;
    const Text makers = u"SOFTWARE\\Norda";
    switch (selector) {
    case 100: return host_.RegOpenKeyForRead(RegRoot::LocalMachine, v, key);
    case 132: return host_.RegOpenKeyForRead(RegRoot::LocalMachine, v, makers + u"\\" + driver_ + u" RIDOZER" + key);
    case 133: return host_.RegOpenKeyForRead(RegRoot::LocalMachine, v, makers + u"\\" + driver_ + u" TS_URL" + key);
    case 189: break;
    default: return nullptr;
    }
    // The word search below is only the fallback: a key that opens under its exact name wins and
    // leaves the argument as it was.
    if (auto direct = host_.RegOpenKeyForRead(RegRoot::LocalMachine, v, key)) return direct;
    const auto root = host_.RegOpenKeyForRead(RegRoot::LocalMachine, v, makers);
    if (!root) return nullptr;
    const std::vector<Text> wanted = Words(key);
    Text name;
    for (std::uint32_t i = 0; root->EnumSubKey(i, name) == 0; ++i) {
        // The candidate is split with its full path, so the sub-key "X1 RIDOZER" gives the words
        // "SOFTWARE\Norda\X1" and "RIDOZER". The text "SOFTWARE\Norda\X1" matches it, as its one
        // word is among them; a bare "X1" does not.
        const Text candidate = makers + u"\\" + name;
        const std::vector<Text> words = Words(candidate);
        if (!WordsWithin(words, wanted) && !WordsWithin(wanted, words)) continue;
        // Set before the open, so the argument names the key that was found even when opening it
        // fails and null is returned. Later sub-keys are not tried.
        key = candidate;
        return host_.RegOpenKeyForRead(RegRoot::LocalMachine, v, key);
    }
    return nullptr;
}

int CReg::EnumKey(IRegKeyReader* key, std::uint32_t index, Text& name) {
    return key && key->EnumSubKey(index, name) == 0 ? 1 : 0;
}

// The pointer is null afterwards, so a second call with it returns 0.
int CReg::CloseKey(std::unique_ptr<IRegKeyReader>& key) {
    if (!key) return 0;
    key.reset();
    return 1;
}

int CReg::DeleteElevationPolicy(const Text& driver, int which) {
    if (driver.empty()) return 0;
    // Stored before which is checked: a call refused for its number still leaves the object
    // initialised for this driver. Printer and user names stay as they were, so on a fresh object
    // the selectors that need them are still incomplete.
    driver_ = driver;
    if (which != 1 && which != 2) return 0;
    const Text policies = u"SOFTWARE\\Microsoft\\Internet Explorer\\Low Rights\\ElevationPolicy";
    if (!host_.RegKeyExists(RegRoot::LocalMachine, RegView::Native, policies)) return 1;
    const Text name = which == 1 ? u"APP1" : u"APP2";
    std::vector<std::uint8_t> data;
    // The record lies under the driver key and is therefore read through the registry-service
    // module. Any failed read counts as nothing to remove, including the 13 given while no module
    // is bound, so the module must be bound beforehand for the entry to be found.
    if (Read(RegRoot::LocalMachine, RegView::Native, KeyPath(1), name, data) != 0) return 1;
    // The identifier in braces (38 characters), read into at most 74 characters: a limit of 74
    // bytes would cut every identifier.
    Text id;
    for (std::size_t i = 0; i + 1 < data.size() && i < 148; i += 2) {
        const char16_t c = static_cast<char16_t>(LoadU16(&data[i]));
        if (!c) break;
        id.push_back(c);
    }
    // Only an identifier names an entry: an empty text or a path would delete another key.
    if (id.empty() || id.find(u'\\') != Text::npos) return 0;
    if (host_.RegDeleteKeyDirect(RegRoot::LocalMachine, policies + u"\\" + id) != 0) return 0;
    // The record goes last. When the entry cannot be deleted, the function has already returned
    // and the record still names it for another attempt. The result of this delete is not
    // reported.
    Delete(RegRoot::LocalMachine, RegView::Native, KeyPath(1), name);
    return 1;
}

// "SOFTWARE\Norda\PRINTER\X1" goes to the module, "software\norda\ryxprinter4\LPT4" does not. A
// key of another root is direct whatever its path, as for item 120, which lies under the current
// user.
bool CReg::IsRoutedToService(RegRoot root, const Text& key) {
    return root == RegRoot::LocalMachine && StartsWithNoCase(key, "SOFTWARE\\Norda") &&
           !StartsWithNoCase(key, "SOFTWARE\\Norda\\RyxPrinter4");
}

int CReg::BindRegistryService(const Text& modulePath) {
    // The old module is given up in every case: an empty path, a path of more than 259 characters
    // or a failed load leaves none bound, and routed accesses then fail with 13.
    service_ = modulePath.empty() || modulePath.size() > 259 ? nullptr : std::shared_ptr<IRegistryService>(host_.LoadRegistryService(modulePath));
    return service_ ? 1 : 0;
}

long CReg::Read(RegRoot root, RegView view, const Text& key, const Text& value, std::vector<std::uint8_t>& data) const {
    // The stored type is received but not passed on, so callers get plain bytes and must check the
    // size themselves.
    RegType type{};
    if (!IsRoutedToService(root, key)) return host_.RegRead(root, view, key, value, type, data);
    // No fallback to direct access: a routed key without a module is an error, even where the host
    // could have read it.
    return service_ ? service_->Read(view, key, value, type, data) : 13;
}

long CReg::Write(RegRoot root, RegView view, const Text& key, const Text& value, RegType type, const std::uint8_t* data,
                 std::size_t size, bool create) {
    if (!IsRoutedToService(root, key)) return host_.RegWrite(root, view, key, value, type, data, size, create);
    return service_ ? service_->Write(view, key, value, type, data, size, create) : 13;
}

long CReg::Delete(RegRoot root, RegView view, const Text& key, const Text& value) {
    if (!IsRoutedToService(root, key)) return host_.RegRemoveValue(root, view, key, value);
    return service_ ? service_->DeleteValue(view, key, value) : 13;
}

// Looks in the default view alone. For a routed key without a module the answer is false, so false
// does not prove that the key is missing.
bool CReg::KeyExists(RegRoot root, const Text& key) const {
    if (!IsRoutedToService(root, key)) return host_.RegKeyExists(root, RegView::Native, key);
    return service_ && service_->KeyExists(RegView::Native, key);
}

int CReg::Init(const Text& printer, const Text& driver, const Text& user, const Text& servicePath) {
    // Returns before anything is stored, so an earlier initialisation stays in force.
    if (driver.empty()) return 0;
    user_ = user;
    printerKey_ = printer;
    // A backslash would start a new key level. The printer "\\SRV\P1" becomes ",,SRV,P1" and stays
    // a single key name.
    std::replace(printerKey_.begin(), printerKey_.end(), u'\\', u',');
    driver_ = driver;
    // Each successful initialisation binds anew, so calling Init again without a service path
    // drops a module that was bound before. A 0 from here still leaves the object usable for keys
    // that are not routed.
    return BindRegistryService(servicePath);
}

// Only joins text and does not check that the names are set: before initialisation selector 1
// yields "SOFTWARE\Norda\PRINTER\", the parent of the driver keys. Callers therefore test
// IsInitialised first.
Text CReg::KeyPath(std::uint8_t selector) const {
    const Text printers = u"SOFTWARE\\Norda\\PRINTER\\";
    const Text ryx = u"SOFTWARE\\Norda\\RyxPrinter4";
    switch (selector) {
    case 0: return printers + driver_ + u"\\" + printerKey_;
    // Both selectors give one path, so items 1 and 2 reach the same value.
    case 1:
    case 2: return printers + driver_;
    case 3: return printers;
    case 4: return u"System\\CurrentControlSet\\control\\Print\\Printers\\" + printerKey_ + u"\\PrinterDriverData";
    // The bidirectional library's version-4 keys are reached directly, on every system version.
    case 5: return ryx;
    case 6: return ryx + u"\\RyxAPI4";
    case 7: return ryx + u"\\OldRyxAPIPorts";
    case 8: return ryx + u"\\LPT4";
    case 9: return ryx + u"\\SHARE4";
    case 10: return ryx + u"\\SAgent4";
    case 11: return ryx + u"\\Profile";
    case 12: return ryx + u"\\LPT4\\Env";
    case 13: return ryx + u"\\SHARE4\\Env";
    case 14: return ryx + u"\\SAgent4\\Env";
    case 15: return u"SOFTWARE\\Norda\\RyxProvider3\\LPT";
    case 16: return u"SOFTWARE\\Norda\\SA\\Profile";
    case 17: return u"SOFTWARE\\Norda";
    case 18: return u"SOFTWARE\\Norda\\RyxProvider3";
    case 19: return u"SOFTWARE\\Norda\\SA";
    case 27: return u"SOFTWARE\\Norda\\RemotePanel";
    // Without a user name the path would end at the driver key with a trailing backslash. The
    // empty result makes items 21, 103, 114 and 125 answer 2 instead.
    case 21: return user_.empty() ? Text() : printers + driver_ + u"\\" + user_;
    case 30: return u"System\\CurrentControlSet\\control\\Print\\Printers\\" + printerKey_;
    default: return Text();
    }
}

// The pointer leads into the static table: it stays valid for the whole run and is not to be
// freed.
const RegItem* CReg::FindItem(std::uint16_t number) {
    auto it = std::find_if(std::begin(kItems), std::end(kItems), [&](const RegItem& i) { return i.number == number; });
    return it == std::end(kItems) ? nullptr : it;
}

long CReg::GetItem(std::uint16_t number, std::vector<std::uint8_t>& data, RegView view) const {
    const RegItem* item = FindItem(number);
    if (!item || !IsInitialised()) return 2;
    const Text key = KeyPath(item->selector);
    if (key.empty()) return 2;
    // A read has one result to give, so Both falls back to the default view here, unlike the
    // writes, which visit the two views in turn.
    const RegView v = view == RegView::View64 || view == RegView::View32 ? view : RegView::Native;
    return Read(item->root, v, key, ToText(item->name), data);
}

long CReg::GetItemDword(std::uint16_t number, std::uint32_t& value) const {
    std::vector<std::uint8_t> data;
    const long rc = GetItem(number, data);
    if (rc != 0) return rc;
    // The type is not known here, so the size is the only check. More than four bytes are accepted
    // and the rest ignored; value is set only on success.
    if (data.size() < 4) return 13;  // ERROR_INVALID_DATA
    value = LoadU32(data.data());
    return 0;
}

long CReg::GetItemString(std::uint16_t number, Text& value) const {
    std::vector<std::uint8_t> data;
    const long rc = GetItem(number, data);
    if (rc != 0) return rc;
    // Cleared only after the read succeeded: on an error the caller's text stays as it was.
    value.clear();
    // A registry string may lack its terminator, so the end of the data stops the loop as well as
    // a zero does. An odd last byte is left out: seven bytes give at most three characters.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(LoadU16(&data[i]));
        if (c == 0) break;
        value.push_back(c);
    }
    return 0;
}

long CReg::SetItem(std::uint16_t number, const void* data, std::size_t size, RegView view, bool create) {
    const RegItem* item = FindItem(number);
    // RYX_TIME (101) is written by the status reader alone.
    if (!item || !IsInitialised() || number == kItemStatusTime) return 2;
    const Text key = KeyPath(item->selector);
    if (key.empty()) return 2;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const Text name = ToText(item->name);
    // Key and name are the same for both views, so they are built once. With Both any failure is
    // reported as 1, not as the code of the write that failed.
    return InViews(view, [&](RegView v) { return Write(item->root, v, key, name, item->type, bytes, size, create); });
}

long CReg::DeleteItem(std::uint16_t number, RegView view) {
    // Other items are refused before the registry is touched, even when the table knows them: 125
    // lies under the same key as 103 and still gives 2.
    static constexpr std::uint16_t kDeletable[] = {103, 105, 111, 114, 135, 136, 137, 138, 139, 144, 151};
    const RegItem* item = FindItem(number);
    if (!item || !IsInitialised() || std::find(std::begin(kDeletable), std::end(kDeletable), number) == std::end(kDeletable))
        return 2;
    const Text key = KeyPath(item->selector);
    if (key.empty()) return 2;
    const Text name = ToText(item->name);
    return InViews(view, [&](RegView v) { return Delete(item->root, v, key, name); });
}

// The value is stored under the type in the table, not always as a dword: for item 113 it becomes
// four binary bytes.
long CReg::SetItemDword(std::uint16_t number, std::uint32_t value, RegView view) {
    std::uint8_t bytes[4];
    StoreU32(bytes, value);
    return SetItem(number, bytes, 4, view);
}

long CReg::SetItemString(std::uint16_t number, const Text& value, RegView view) {
    // The zero-filled extra character is the terminator, and it counts in the stored size: "AB"
    // takes 6 bytes and an empty text 2.
    std::vector<std::uint8_t> bytes((value.size() + 1) * 2, 0);
    for (std::size_t i = 0; i < value.size(); ++i) StoreU16(&bytes[2 * i], value[i]);
    return SetItem(number, bytes.data(), bytes.size(), view);
}

}  // namespace kv::modeldata

namespace kv::modeldata {

namespace {

// The remote-panel utility: its key (selector 27) and its section of the remote-panel data file
// ("%s %s" of the maker's and the utility's names) name the same product.
constexpr char16_t kRemotePanelSection[] = u"Norda RemotePanel";
// The colour-calibration manager's product folder below a CCM name.
constexpr char16_t kCcmProduct[] = u"\\XXXXXXXXXXXXXXXXXX";
// Deeper than any key the driver keeps; a loop in a faulty registry stops here.
constexpr int kMaxTreeDepth = 32;

}  // namespace

// This and the next three methods choose by the same test as Read and Write, so a key is created,
// counted, listed and deleted on the same side that handles its values. Keep the tests alike when
// changing one.
long CReg::KeyCreate(RegRoot root, RegView view, const Text& key, std::uint32_t& disposition) {
    if (!IsRoutedToService(root, key)) return host_.RegKeyCreate(root, view, key, disposition);
    return service_ ? service_->CreateKey(view, key, disposition) : 13;
}

long CReg::KeyDelete(RegRoot root, RegView view, const Text& key) {
    if (!IsRoutedToService(root, key)) return host_.RegKeyDelete(root, view, key);
    return service_ ? service_->DeleteKey(view, key) : 13;
}

long CReg::KeyCounts(RegRoot root, RegView view, const Text& key, RegKeyCounts& counts) const {
    if (!IsRoutedToService(root, key)) return host_.RegQueryKeyCounts(root, view, key, counts);
    return service_ ? service_->QueryKeyCounts(view, key, counts) : 13;
}

long CReg::KeyEnum(RegRoot root, RegView view, const Text& key, std::vector<Text>& names) const {
    if (!IsRoutedToService(root, key)) return host_.RegEnumSubKeys(root, view, key, names);
    return service_ ? service_->EnumSubKeys(view, key, names) : 13;
}

Text CReg::PortKeyPath(const Text& key, int selector, std::initializer_list<int> allowed) const {
    if (!IsInitialised()) return Text();
    if (selector == 100) return key;  // empty: refused by the caller (it would name the root)
    if (std::find(allowed.begin(), allowed.end(), selector) == allowed.end()) return Text();
    // The cast loses nothing, because the selector was just found in a list whose numbers lie
    // between 5 and 19. Without that check 261 would turn into 5.
    return KeyPath(static_cast<std::uint8_t>(selector));
}

long CReg::CreatePortKey(const Text& key, int selector, RegView view, std::uint32_t* disposition) {
    const Text path = PortKeyPath(key, selector, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19});
    if (path.empty()) return 2;
    return InViews(view, [&](RegView v) {
        std::uint32_t d = 0;
        const long rc = KeyCreate(RegRoot::LocalMachine, v, path, d);
        // With Both the 32-bit view runs last and its answer stays: a key created in the 64-bit
        // view but already present in the 32-bit view reports 2. When no creation succeeds, the
        // caller's variable is not touched.
        if (rc == 0 && disposition) *disposition = d;
        return rc;
    });
}

long CReg::DeleteIfEmptyInView(RegRoot root, RegView view, const Text& key) {
    RegKeyCounts counts;
    const long rc = KeyCounts(root, view, key, counts);
    // A key whose contents could not be counted is not deleted.
    if (rc != 0) return rc;
    if (counts.subKeys != 0 || counts.values != 0) return 5;  // ERROR_ACCESS_DENIED: not empty
    return KeyDelete(root, view, key);
}

long CReg::DeleteTreeInView(RegRoot root, RegView view, const Text& key, int depth) {
    // The starting key has depth 0, so keys up to 32 levels below it are handled. A deeper one
    // gives 1, which ends the whole walk: the keys above it remain, and branches already deleted
    // stay deleted.
    if (depth > kMaxTreeDepth) return 1;
    std::vector<Text> names;
    // All names are collected before the first deletion, since removing keys during an enumeration
    // by index would shift the ones not yet seen.
    const long rc = KeyEnum(root, view, key, names);
    if (rc != 0) return rc;
    // From the last sub-key down to the first, each with everything below it.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // An empty name would give a path with nothing after its last backslash, which names no
        // key below this one.
        if (it->empty()) continue;
        const long sub = DeleteTreeInView(root, view, key + u"\\" + *it, depth + 1);
        if (sub != 0) return sub;
    }
    // Reached only when the sub-keys listed above are gone: the Windows delete call refuses a key
    // that still has some. An error below therefore leaves this key in place.
    return KeyDelete(root, view, key);
}

long CReg::DeletePortKeyIfEmpty(const Text& key, int selector, RegView view) {
    // The Env keys 12 to 14 can be created by number but not deleted by it. They lie below 8, 9
    // and 10, so DeletePortKeyTree on those takes them along.
    const Text path = PortKeyPath(key, selector, {5, 6, 7, 8, 9, 10, 11, 15, 16, 18, 19});
    if (path.empty()) return 2;
    return InViews(view, [&](RegView v) { return DeleteIfEmptyInView(RegRoot::LocalMachine, v, path); });
}

long CReg::DeletePortKeyTree(const Text& key, int selector, RegView view) {
    const Text path = PortKeyPath(key, selector, {8, 9, 10});
    if (path.empty()) return 2;
    return InViews(view, [&](RegView v) { return DeleteTreeInView(RegRoot::LocalMachine, v, path, 0); });
}

long CReg::DeleteKeyIfEmpty(RegRoot root, const Text& key, RegView view) {
    // An empty key would name the root itself. Initialisation is not required, as the whole path
    // comes from the caller, but a routed key still needs a bound module.
    if (key.empty()) return 2;
    return InViews(view, [&](RegView v) { return DeleteIfEmptyInView(root, v, key); });
}

long CReg::DeleteKeyTree(RegRoot root, const Text& key, RegView view) {
    // Without this test an empty key would start the deletion at the root of the hive.
    if (key.empty()) return 2;
    return InViews(view, [&](RegView v) { return DeleteTreeInView(root, v, key, 0); });
}

long CReg::DeleteDeviceStringValues() {
    if (!IsInitialised()) return 2;
    const Text driverKey = KeyPath(1);
    std::vector<Text> printers;
    // The list holds every key directly under the driver key, so a user's key (selector 21) is
    // visited along with the printer keys. Only the default view is handled.
    const long rc = KeyEnum(RegRoot::LocalMachine, RegView::Native, driverKey, printers);
    if (rc != 0) return rc;
    // The result of each delete is dropped, so a key that lacks the value or refuses the delete
    // does not keep the others from being handled.
    for (const Text& printer : printers)
        if (!printer.empty()) Delete(RegRoot::LocalMachine, RegView::Native, driverKey + u"\\" + printer, u"QY_DEVSTR");
    return 0;
}

long CReg::DeleteDriverKeys() {
    // Guards the tree delete below: with no driver name the path would be
    // "SOFTWARE\Norda\PRINTER\" and the keys of every driver would go.
    if (!IsInitialised()) return 2;
    // The order runs outwards: PRINTER can become empty only after the driver key is gone, and
    // "SOFTWARE\Norda" only after PRINTER. The two later results are dropped, because another
    // driver's keys are an ordinary reason for a parent to stay; the caller learns only how the
    // driver key fared.
    const long rc = DeleteKeyTree(RegRoot::LocalMachine, KeyPath(1), RegView::Both);
    DeleteKeyIfEmpty(RegRoot::LocalMachine, u"SOFTWARE\\Norda\\PRINTER", RegView::Both);
    DeleteKeyIfEmpty(RegRoot::LocalMachine, KeyPath(17), RegView::Both);
    return rc;
}

namespace {

// One application-interface reader for a request: the result of the call, or 1 when the reader
// cannot be made.
template <typename Call>
long WithAppIFFile(IModelHost& host, const Text& driver, Call call) {
    try {
        // An empty driver name is passed as null, and these requests do not test IsInitialised, so
        // they can be made before Init. The reader lives for this one call.
        driversystem::CQYAppIFFile file(host, driver.empty() ? nullptr : driver.c_str());
        return call(file);
    } catch (int) {
        return 1;
    }
}

}  // namespace

long CReg::GetCCMFlag(const char16_t* ccmName, int* out) const {
    if (!ccmName || !out) return 87;
    // The reader gets a pointer into this local text. That holds because WithAppIFFile runs the
    // call before it returns and does not keep it.
    const Text folder = Text(ccmName) + kCcmProduct;
    return WithAppIFFile(host_, driver_, [&](driversystem::CQYAppIFFile& f) { return f.GetCCMFlag(folder.c_str(), out); });
}

long CReg::GetCCMFilePath(const char16_t* ccmName, char16_t* out, std::uint32_t* size) const {
    // The output buffer is deliberately not tested: a call without one is how a caller asks for
    // the size it needs.
    if (!ccmName || !size) return 87;
    const Text folder = Text(ccmName) + kCcmProduct;
    return WithAppIFFile(host_, driver_,
                         [&](driversystem::CQYAppIFFile& f) { return f.GetCCMFilePath(folder.c_str(), out, size); });
}

// The mode is handed on unchecked, and the reader chooses the section from it.
long CReg::GetSolverKeyFile(int mode, char16_t* out, std::uint32_t* size) const {
    if (!size) return 87;
    return WithAppIFFile(host_, driver_,
                         [&](driversystem::CQYAppIFFile& f) { return f.GetSolverKeyFile(mode, u"KeyFile", out, size); });
}

long CReg::GetPreInstallDefaultPrinter(int* out) const {
    if (!out) return 87;
    return WithAppIFFile(host_, driver_, [&](driversystem::CQYAppIFFile& f) {
        return f.GetPreInstallDefaultPrinter(u"PreInstall", u"DefaultPrinter", out);
    });
}

// Uses the same section and key names as the getter above; change them together, or a written
// value is no longer the one read back. The method is const because it alters the file and not
// this object.
long CReg::SetPreInstallDefaultPrinter(int value) const {
    return WithAppIFFile(host_, driver_, [&](driversystem::CQYAppIFFile& f) {
        return f.SetPreInstallDefaultPrinter(u"PreInstall", u"DefaultPrinter", value);
    });
}

long CReg::GetCalibrationFlag(const char16_t* first, const char16_t* second, int* out) const {
    if (!first || !second || !out) return 87;
    return WithAppIFFile(host_, driver_,
                         [&](driversystem::CQYAppIFFile& f) { return f.GetCalibrationFlag(first, second, u"Flag", out); });
}

long CReg::GetCalibrationFileName(const char16_t* first, const char16_t* second, char16_t* out,
                                  std::uint32_t* size) const {
    // The two names are needed to form the section, while a null buffer passes as a request for
    // the size.
    if (!first || !second || !size) return 87;
    return WithAppIFFile(host_, driver_, [&](driversystem::CQYAppIFFile& f) {
        return f.GetCalibrationFileName(first, second, u"CalFN", out, size);
    });
}

long CReg::GetRemotePanelValue(int item, char16_t* out, std::uint32_t* size) const {
    // 256 and 257 are not registry items: kItems has neither, so GetItem answers 2 for them. After
    // this test the choice of key below can treat everything but 256 as 257.
    if (item != 256 && item != 257) return 87;
    if (!size) return 87;
    const char16_t* key = item == 256 ? u"InstallPath" : u"EXE";
    return WithAppIFFile(host_, driver_, [&](driversystem::CQYAppIFFile& f) {
        return f.GetRemotePanelValue(kRemotePanelSection, key, out, size);
    });
}

int CReg::MakeCcmKeyPath(char16_t* buffer, std::size_t size, const char16_t* ccmName) {
    if (!buffer || !ccmName || size == 0) return 0;
    const Text path = u"SOFTWARE\\Norda\\PRINTER\\CCM\\" + Text(ccmName) + kCcmProduct;
    // The size counts characters and must leave room for the terminator: a path of 60 characters
    // needs 61. A path that does not fit is not cut, since a cut path would name another key; the
    // buffer becomes an empty text instead.
    if (path.size() + 1 > size) {
        buffer[0] = 0;
        return 0;
    }
    // copy writes no terminator, so the next line adds it; the size test above keeps that position
    // inside the buffer.
    path.copy(buffer, path.size());
    buffer[path.size()] = 0;
    return 1;
}

}  // namespace kv::modeldata
