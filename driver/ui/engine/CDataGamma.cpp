// Gamma and colour context: which gamma values are offered for the media, colour setting and
// colour modes of the current settings or of a favourite, which may be chosen, the default and
// the effective gamma. Gamma values are the gamma times 100.
#include <algorithm>
#include <cstring>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
constexpr std::uint16_t kThreeGammas[3] = {150, 180, 220};
constexpr std::uint16_t kFiveGammas[5] = {160, 180, 200, 220, 240};
}  // namespace

bool CData::ReadColorSource(int source, int favorite, DriverDevMode& out) {
    if (source == 0) {
        std::memcpy(&out, GetDevModeBlock(), kDevModeSize);
        return true;
    }
    // A favourite record begins with its whole DEVMODE.
    return source == 1 && favorite >= 0 && GetFavoriteDevMode(static_cast<std::uint16_t>(favorite), &out, kDevModeSize) == 1;
}

int CData::GetColorContext(std::uint16_t* mediaIndex, int* colorSetting, int* colorManagement, int* colorMode, int* fixed,
                           int source, int favorite) {
    auto fail = [&] {
        if (colorSetting) *colorSetting = -1;
        if (colorManagement) *colorManagement = -1;
        if (colorMode) *colorMode = -1;
        if (fixed) *fixed = 1;
        return 0;
    };
    DriverDevMode d;
    if (!ReadColorSource(source, favorite, d) || !EnsureLoaded()) return fail();
    const std::uint16_t record = FindMediaModeRecord(d.dwMediaId, d.wMediaModeId);
    std::int32_t code = 0;
    int ok = 0;
    switch (d.wColorMode) {
    case 1: ok = GetQualityModeIdColor1(record, &code); break;
    case 0: ok = GetQualityModeIdColor0(record, &code); break;
    case 2: ok = GetQualityModeIdColor2(record, &code); break;
    default: break;
    }
    if (!ok || code == 0) return fail();
    const std::uint16_t index = FindMediaModeRecord(d.dwMediaId, code);
    int isFixed = 0;
    if (d.wColorMode == 1)
        isFixed = d.wColorManagement != 0 ? 1 : !IsMediaModeValueAvailable(index, 1, d.wColorControlMode);
    if (mediaIndex) *mediaIndex = index;
    if (colorSetting) *colorSetting = d.wColorMode;
    if (colorManagement) *colorManagement = d.wColorManagement;
    if (colorMode) *colorMode = d.wColorControlMode;
    if (fixed) *fixed = isFixed;
    return 1;
}

std::uint16_t CData::GetDefaultGamma(int* fixed, int source, int favorite) {
    std::uint16_t value = TestModelCapsE(256) ? 220 : TestModelCapsA(64) ? 180 : 150;
    std::uint16_t index = 0;
    int setting = -1, management = -1, mode = -1, isFixed = 1;
    const int context = GetColorContext(&index, &setting, &management, &mode, &isFixed, source, favorite);
    if (fixed) *fixed = isFixed;
    if (!context) return value;
    if (setting == 1) {
        if (management == 3) value = 220;
        else if (mode == 6) value = 180;
    } else if (setting == 2) {
        value = 220;
    }
    std::uint32_t media = 0;
    if (TestModelCapsE(128) && GetMediaModeValue(index, &media, setting, mode)) value = static_cast<std::uint16_t>(media);
    return value;
}

int CData::GetGammaChoices(std::uint32_t* count, const std::uint16_t** values, int* isFiveList, int source, int favorite) {
    int setting = -1;
    if (!GetColorContext(nullptr, &setting, nullptr, nullptr, nullptr, source, favorite)) return 0;
    if (setting == 2) {
        const bool five = TestModelCapsB(0x8000) != 0;
        if (count) *count = five ? 5 : 0;
        if (values) *values = five ? kFiveGammas : nullptr;
        if (isFiveList) *isFiveList = five ? 1 : 0;
        return 1;
    }
    if (count) *count = 3;
    if (values) *values = kThreeGammas;
    if (isFiveList) *isFiveList = 0;
    return 1;
}

int CData::GetGammaChoiceStates(std::uint32_t* count, GammaChoiceState* states) {
    int fixed = 1;
    const std::uint16_t def = GetDefaultGamma(&fixed, 0, -1);
    std::uint32_t n = 0;
    const std::uint16_t* values = nullptr;
    int five = 0;
    if (!GetGammaChoices(&n, &values, &five, 0, -1)) return 0;
    if (count) *count = n;
    // The default may always be chosen. Of the three-value list, 1.5 may be chosen only as the
    // default: on a model whose default is 1.5 (neither the 2.2 nor the 1.8 capability) it is the
    // gamma the colour is made at, and a list without it could not show the gamma in use.
    if (states)
        for (std::uint32_t i = 0; i < n; ++i) {
            states[i].value = values[i];
            states[i].enabled = values[i] == def || (!fixed && !(five == 0 && values[i] == 150)) ? 1 : 0;
        }
    return 1;
}

std::uint16_t CData::GetGamma(int keepStored, int source, int favorite) {
    DriverDevMode d;
    const std::uint16_t stored = ReadColorSource(source, favorite, d) ? d.wGamma : 0;
    std::uint32_t n = 0;
    const std::uint16_t* values = nullptr;
    int five = 0, fixed = 1;
    const std::uint16_t def = GetDefaultGamma(&fixed, source, favorite);
    if (GetGammaChoices(&n, &values, &five, source, favorite) && n > 0 && (five || stored != 150) &&
        std::find(values, values + n, stored) != values + n && (keepStored || !fixed || stored == def))
        return stored;
    return def;
}

int CData::IsGammaModeAvailable(int source, int favorite) {
    std::uint16_t index = 0;
    int setting = -1, management = -1, mode = -1;
    if (!GetColorContext(&index, &setting, &management, &mode, nullptr, source, favorite)) return 0;
    if (management != 0 && management != 7) return 0;
    if (setting == 1) return IsMediaModeValueAvailable(index, 1, mode);
    return setting == 0 ? 1 : 0;
}

// The default gamma through setting item 13. The offered list follows the colour setting, the
// item's table the colour-management mode; when the two differ the index given to the item is
// the one that names the default in the item's table, so the default itself is stored.
void CData::SelectDefaultGamma() {
    std::uint32_t n = 0;
    const std::uint16_t* values = nullptr;
    int five = 0, fixed = 0;
    if (!GetGammaChoices(&n, &values, &five, 0, -1) || n == 0 || !values) return;
    const std::uint16_t def = GetDefaultGamma(&fixed, 0, -1);
    if (std::find(values, values + n, def) == values + n) return;
    const bool itemFive = TestModelCapsB(0x8000) && GetColorManagement() == 7;
    const std::uint16_t* table = itemFive ? kFiveGammas : kThreeGammas;
    const std::size_t m = itemFive ? 5 : 3;
    const auto at = std::find(table, table + m, def);
    if (at != table + m) SetSettingItem(13, static_cast<std::int16_t>(at - table));
}

}  // namespace kv::driverui
