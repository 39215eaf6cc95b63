#include "driver/ui/modeldata/CReg.h"

#include <algorithm>
#include <iterator>

namespace kv::modeldata {

namespace {

constexpr RegItem kItems[] = {
    {101, RegRoot::LocalMachine, 0, RegType::Binary, 16, "RYX_TIME"},
    {102, RegRoot::LocalMachine, 0, RegType::Binary, 256, "RYX_STATUS"},
    {103, RegRoot::LocalMachine, 21, RegType::String, 520, "TempFilePath"},
    {104, RegRoot::LocalMachine, 0, RegType::Binary, 2, "RYX_HJFKOPTION"},
    {105, RegRoot::LocalMachine, 1, RegType::String, 520, "QYFilesPath"},
    {107, RegRoot::LocalMachine, 1, RegType::Dword, 4, "PMFlag"},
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
};

}  // namespace

int CReg::Init(const Text& printer, const Text& driver) {
    if (driver.empty()) return 0;
    printerKey_ = printer;
    std::replace(printerKey_.begin(), printerKey_.end(), u'\\', u',');
    driver_ = driver;
    return 1;
}

Text CReg::KeyPath(std::uint8_t selector) const {
    const Text printers = u"SOFTWARE\\Norda\\PRINTER\\";
    switch (selector) {
    case 0: return printers + driver_ + u"\\" + printerKey_;
    case 1:
    case 2: return printers + driver_;
    case 3: return printers;
    case 17: return u"SOFTWARE\\Norda";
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
    RegType type{};
    return host_.RegRead(item->root, RegView::Native, key, ToText(item->name), type, data);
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
    if (!item || !IsInitialised()) return 2;
    const Text key = KeyPath(item->selector);
    if (key.empty()) return 2;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const Text name = ToText(item->name);
    if (view == RegView::Both) {
        const long a = host_.RegWrite(item->root, RegView::View64, key, name, item->type, bytes, size, create);
        const long b = host_.RegWrite(item->root, RegView::View32, key, name, item->type, bytes, size, create);
        return a != 0 ? a : b;
    }
    return host_.RegWrite(item->root, view, key, name, item->type, bytes, size, create);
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
