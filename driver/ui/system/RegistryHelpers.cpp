#include "driver/ui/system/RegistryHelpers.h"

#include <algorithm>
#include <cstring>

#include "driver/ui/engine/CData.h"

namespace kv::driversystem {

using modeldata::RegRoot;
using modeldata::RegView;

namespace {

RegView ReadView(int view) { return view == 1 ? RegView::View64 : view == 2 ? RegView::View32 : RegView::Native; }
RegView WriteView(int view) { return view == 1 ? RegView::View64 : view == 2 ? RegView::View32 : RegView::Both; }

bool ReadDword(modeldata::CReg& reg, std::uint16_t item, std::int32_t& value) {
    std::vector<std::uint8_t> data;
    if (reg.GetItem(item, data) != 0 || data.size() < 4) return false;
    std::memcpy(&value, data.data(), 4);
    return true;
}

long WriteDwordBothViews(modeldata::CReg& reg, std::uint16_t item, std::int32_t value) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    return reg.SetItem(item, bytes, 4, RegView::Both);
}

}  // namespace

int GetRegistryItem(driverui::CData* settings, std::uint16_t item, void* out, std::uint32_t* size, int view) {
    std::vector<std::uint8_t> data;
    if (!settings || settings->Registry().GetItem(item, data, ReadView(view)) != 0) return 0;
    if (size) {
        const std::uint32_t capacity = *size;
        *size = static_cast<std::uint32_t>(data.size());
        if (out && capacity < data.size()) return 0;  // too small: the size needed
    }
    if (out && size) std::memcpy(out, data.data(), data.size());
    return 1;
}

int SetRegistryItem(driverui::CData* settings, std::uint16_t item, const void* data, std::uint32_t size, int view) {
    if (!settings) return 0;
    return settings->Registry().SetItem(item, data, size, WriteView(view)) == 0 ? 1 : 0;
}

int GetRegistryItem121(driverui::CData* settings) {
    std::int32_t value = 0;
    return settings && ReadDword(settings->Registry(), 121, value) ? value : 0;
}

int GetRegistryItem129(driverui::CData* settings) {
    std::int32_t value = 0;
    return settings && ReadDword(settings->Registry(), 129, value) ? value : -1;
}

int GetInkOrderUrlItem(driverui::CData* settings, char16_t* out) {
    if (!out) return 0;
    out[0] = 0;
    if (!settings) return 0;
    constexpr const char16_t* kSuffix = u" IO_URL";
    constexpr const char16_t* kValue = u"INK_OrderURL";
    for (int view : {2, 1})
        if (settings->ReadLocalizedMakerValue(kSuffix, kValue, out, kInkOrderUrlChars, view) & 0xFFFF) return 1;
    for (int view : {2, 1})
        if (settings->ReadMakerValue(kSuffix, kValue, out, kInkOrderUrlChars, view) & 0xFFFF) return 1;
    out[0] = 0;
    return 0;
}

int SetRegistryItem131(driverui::CData* settings, int value) {
    if (!settings) return 0;
    WriteDwordBothViews(settings->Registry(), 131, value);
    return 1;
}

int SetRegistryItem134(driverui::CData* settings, int value) {
    if (!settings) return 0;
    return WriteDwordBothViews(settings->Registry(), 134, value) == 0 ? 1 : 0;
}

int CreatePortKeyBothViews(modeldata::CReg& reg, int selector, const modeldata::Text& path) {
    const bool a = reg.CreatePortKey(path, selector, RegView::View64) == 0;
    const bool b = reg.CreatePortKey(path, selector, RegView::View32) == 0;
    return a && b ? 1 : 0;
}

int DeleteKeyIfEmptyBothViews(modeldata::CReg& reg, const modeldata::Text& path) {
    const bool a = reg.DeleteKeyIfEmpty(RegRoot::LocalMachine, path, RegView::View64) == 0;
    const bool b = reg.DeleteKeyIfEmpty(RegRoot::LocalMachine, path, RegView::View32) == 0;
    return a && b ? 1 : 0;
}

void ResetInkInfoItem(modeldata::CReg& reg) {
    std::vector<std::uint8_t> data;
    const bool keep = reg.GetItem(281, data) == 0 && data.size() >= 2 && data[0] == 0 && data[1] != 0;
    if (keep) return;
    const std::uint8_t none[2] = {0, 0};
    reg.SetItem(281, none, 2, RegView::Both);
}

void ClearStatusItems(driverui::CData* settings) {
    if (!settings) return;
    modeldata::CReg& reg = settings->Registry();
    if (settings->HasCapability3(0x200000)) {
        std::int32_t brs = 0;
        if (ReadDword(reg, 259, brs) && brs >= 0) WriteDwordBothViews(reg, 259, brs & 1);
    }
    if (settings->HasCapability2(0x200)) ResetInkInfoItem(reg);
}

}  // namespace kv::driversystem
