#include "driver/ui/modeldata/CReg.h"

#include <algorithm>
#include <iterator>

namespace kv::modeldata {

namespace {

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
    {158, RegRoot::LocalMachine, 0, RegType::Dword, 4, "CRIInfo"},
    {159, RegRoot::LocalMachine, 0, RegType::String, 520, "SerialNo"},
    {162, RegRoot::LocalMachine, 0, RegType::Dword, 4, "PaperRemain"},
    {185, RegRoot::LocalMachine, 1, RegType::Dword, 4, "PMSetting"},
    {259, RegRoot::LocalMachine, 0, RegType::Dword, 4, "BRSInfo"},
    {263, RegRoot::LocalMachine, 0, RegType::Dword, 4, "PPCK"},
    {265, RegRoot::LocalMachine, 0, RegType::Dword, 4, "DUPLEXINFO"},
    {266, RegRoot::LocalMachine, 0, RegType::Dword, 4, "PRINTPREVIEWOFF"},
    {267, RegRoot::LocalMachine, 0, RegType::Dword, 4, "AUTO_OFF_TIME"},
    {268, RegRoot::LocalMachine, 0, RegType::Dword, 4, "SLEEP_TIME"},
    {276, RegRoot::LocalMachine, 0, RegType::Dword, 4, "AUTO_BIN_DEF_MEDIA"},
    {277, RegRoot::LocalMachine, 0, RegType::Dword, 4, "AUTO_BIN_DEF_SIZE"},
    {284, RegRoot::LocalMachine, 0, RegType::Dword, 4, "ColorInkSave"},
};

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
        if (stop > start) words.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return words;
}

// Every word of a stands in b (words compare exactly).
bool WordsWithin(const std::vector<Text>& a, const std::vector<Text>& b) {
    return std::all_of(a.begin(), a.end(), [&](const Text& w) { return std::find(b.begin(), b.end(), w) != b.end(); });
}

}  // namespace

std::unique_ptr<IRegKeyReader> CReg::OpenKey(Text& key, std::uint16_t selector, RegView view) const {
    // An empty key would open the root itself.
    if (!IsInitialised() || ((selector == 100 || selector == 189) && key.empty())) return nullptr;
    const RegView v = view == RegView::Both ? RegView::Native : view;
    const Text makers = u"SOFTWARE\\Norda";
    switch (selector) {
    case 100: return host_.RegOpenKeyForRead(RegRoot::LocalMachine, v, key);
    case 132: return host_.RegOpenKeyForRead(RegRoot::LocalMachine, v, makers + u"\\" + driver_ + u" RIDOZER" + key);
    case 133: return host_.RegOpenKeyForRead(RegRoot::LocalMachine, v, makers + u"\\" + driver_ + u" TS_URL" + key);
    case 189: break;
    default: return nullptr;
    }
    if (auto direct = host_.RegOpenKeyForRead(RegRoot::LocalMachine, v, key)) return direct;
    const auto root = host_.RegOpenKeyForRead(RegRoot::LocalMachine, v, makers);
    if (!root) return nullptr;
    const std::vector<Text> wanted = Words(key);
    Text name;
    for (std::uint32_t i = 0; root->EnumSubKey(i, name) == 0; ++i) {
        const Text candidate = makers + u"\\" + name;
        const std::vector<Text> words = Words(candidate);
        if (!WordsWithin(words, wanted) && !WordsWithin(wanted, words)) continue;
        key = candidate;
        return host_.RegOpenKeyForRead(RegRoot::LocalMachine, v, key);
    }
    return nullptr;
}

int CReg::EnumKey(IRegKeyReader* key, std::uint32_t index, Text& name) {
    return key && key->EnumSubKey(index, name) == 0 ? 1 : 0;
}

int CReg::CloseKey(std::unique_ptr<IRegKeyReader>& key) {
    if (!key) return 0;
    key.reset();
    return 1;
}

int CReg::DeleteElevationPolicy(const Text& driver, int which) {
    if (driver.empty()) return 0;
    driver_ = driver;
    if (which != 1 && which != 2) return 0;
    const Text policies = u"SOFTWARE\\Microsoft\\Internet Explorer\\Low Rights\\ElevationPolicy";
    if (!host_.RegKeyExists(RegRoot::LocalMachine, RegView::Native, policies)) return 1;
    const Text name = which == 1 ? u"APP1" : u"APP2";
    std::vector<std::uint8_t> data;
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
    Delete(RegRoot::LocalMachine, RegView::Native, KeyPath(1), name);
    return 1;
}

bool CReg::IsRoutedToService(RegRoot root, const Text& key) {
    return root == RegRoot::LocalMachine && StartsWithNoCase(key, "SOFTWARE\\Norda") &&
           !StartsWithNoCase(key, "SOFTWARE\\Norda\\RyxPrinter4");
}

int CReg::BindRegistryService(const Text& modulePath) {
    service_ = modulePath.empty() || modulePath.size() > 259 ? nullptr : std::shared_ptr<IRegistryService>(host_.LoadRegistryService(modulePath));
    return service_ ? 1 : 0;
}

long CReg::Read(RegRoot root, RegView view, const Text& key, const Text& value, std::vector<std::uint8_t>& data) const {
    RegType type{};
    if (!IsRoutedToService(root, key)) return host_.RegRead(root, view, key, value, type, data);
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

bool CReg::KeyExists(RegRoot root, const Text& key) const {
    if (!IsRoutedToService(root, key)) return host_.RegKeyExists(root, RegView::Native, key);
    return service_ && service_->KeyExists(RegView::Native, key);
}

int CReg::Init(const Text& printer, const Text& driver, const Text& user, const Text& servicePath) {
    if (driver.empty()) return 0;
    user_ = user;
    printerKey_ = printer;
    std::replace(printerKey_.begin(), printerKey_.end(), u'\\', u',');
    driver_ = driver;
    return BindRegistryService(servicePath);
}

Text CReg::KeyPath(std::uint8_t selector) const {
    const Text printers = u"SOFTWARE\\Norda\\PRINTER\\";
    const Text ryx = u"SOFTWARE\\Norda\\RyxPrinter4";
    switch (selector) {
    case 0: return printers + driver_ + u"\\" + printerKey_;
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
    case 21: return user_.empty() ? Text() : printers + driver_ + u"\\" + user_;
    case 30: return u"System\\CurrentControlSet\\control\\Print\\Printers\\" + printerKey_;
    default: return Text();
    }
}

const RegItem* CReg::FindItem(std::uint16_t number) {
    auto it = std::find_if(std::begin(kItems), std::end(kItems), [&](const RegItem& i) { return i.number == number; });
    return it == std::end(kItems) ? nullptr : it;
}

long CReg::GetItem(std::uint16_t number, std::vector<std::uint8_t>& data) const {
    const RegItem* item = FindItem(number);
    if (!item || !IsInitialised()) return 2;
    const Text key = KeyPath(item->selector);
    if (key.empty()) return 2;
    return Read(item->root, RegView::Native, key, ToText(item->name), data);
}

long CReg::GetItemDword(std::uint16_t number, std::uint32_t& value) const {
    std::vector<std::uint8_t> data;
    const long rc = GetItem(number, data);
    if (rc != 0) return rc;
    if (data.size() < 4) return 13;  // ERROR_INVALID_DATA
    value = LoadU32(data.data());
    return 0;
}

long CReg::GetItemString(std::uint16_t number, Text& value) const {
    std::vector<std::uint8_t> data;
    const long rc = GetItem(number, data);
    if (rc != 0) return rc;
    value.clear();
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
    return InViews(view, [&](RegView v) { return Write(item->root, v, key, name, item->type, bytes, size, create); });
}

long CReg::DeleteItem(std::uint16_t number, RegView view) {
    static constexpr std::uint16_t kDeletable[] = {103, 105, 111, 114, 135, 136, 137, 138, 139, 144, 151};
    const RegItem* item = FindItem(number);
    if (!item || !IsInitialised() || std::find(std::begin(kDeletable), std::end(kDeletable), number) == std::end(kDeletable))
        return 2;
    const Text key = KeyPath(item->selector);
    if (key.empty()) return 2;
    const Text name = ToText(item->name);
    return InViews(view, [&](RegView v) { return Delete(item->root, v, key, name); });
}

long CReg::SetItemDword(std::uint16_t number, std::uint32_t value, RegView view) {
    std::uint8_t bytes[4];
    StoreU32(bytes, value);
    return SetItem(number, bytes, 4, view);
}

long CReg::SetItemString(std::uint16_t number, const Text& value, RegView view) {
    std::vector<std::uint8_t> bytes((value.size() + 1) * 2, 0);
    for (std::size_t i = 0; i < value.size(); ++i) StoreU16(&bytes[2 * i], value[i]);
    return SetItem(number, bytes.data(), bytes.size(), view);
}

}  // namespace kv::modeldata
