// The user-defined paper: its default size by measurement system and region, the size range of
// the source, and the checks the merge runs to make a caller's paper fit the current source.
#include <cstdint>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
std::int32_t TenthMmToHundredthInch(std::int64_t v) { return static_cast<std::int32_t>((v * 100 + 127) / 254); }
std::int32_t ParseInt(const Text& t) {
    std::int64_t v = 0;
    std::size_t i = 0;
    bool negative = false;
    while (i < t.size() && t[i] == u' ') ++i;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9' && v < 0x7FFFFFFF; ++i) v = v * 10 + (t[i] - u'0');
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    return static_cast<std::int32_t>(negative ? -v : v);
}
}  // namespace

int CData::GetUserPaperLimitsForUnit(std::int32_t minimum[2], std::int32_t maximum[2], int unit) {
    const int s = FindSourceById(GetDefaultSource());
    if (s < 0) return 0;
    if (!GetSourceMinSize(static_cast<std::uint16_t>(s), minimum, 8) || !GetSourceMaxSize(static_cast<std::uint16_t>(s), maximum, 8))
        return 0;
    if (unit == 2) {
        for (int k = 0; k < 2; ++k) {
            minimum[k] = TenthMmToHundredthInch(minimum[k]);
            maximum[k] = TenthMmToHundredthInch(maximum[k]);
        }
    }
    return 1;
}

void CData::CheckUserPaperLimit() {
    const int p = GetPaperIndex();
    std::int32_t size[2] = {};
    int unit = 1;
    if (p >= 0 && p < PaperCount() && GetPaperCodeByIndex(p) == 256) {
        size[0] = static_cast<std::int32_t>(GetUserPaperWidth());
        size[1] = static_cast<std::int32_t>(GetUserPaperHeight());
        unit = GetUserPaperUnitField() == 2 ? 2 : 1;
    } else if (p >= PaperCount() && p - PaperCount() < UserPaperCount()) {
        const auto user = static_cast<std::uint16_t>(p - PaperCount());
        std::int32_t u = 1;
        if (!GetUserPaperExtentRaw(user, size, sizeof size)) return;
        GetUserPaperUnit(user, &u);
        unit = u == 1 ? 1 : 2;
    } else {
        return;
    }
    std::int32_t minimum[2] = {}, maximum[2] = {};
    if (!GetUserPaperLimitsForUnit(minimum, maximum, unit)) return;
    for (int k = 0; k < 2; ++k)
        if (size[k] < minimum[k] || size[k] > maximum[k]) return ResetUserPaperDefaults();
}

void CData::ResetUserPaperDefaults() {
    Text measure;
    const bool known = ReadLocale(kLocaleIMeasure, measure) && (measure == u"0" || measure == u"1");
    const bool metric = measure == u"0";
    const int region = IsOutsideNorthAmerica() ? 1 : 2;
    const std::uint32_t strict = StrictSourceMask();
    int paper = -1;
    bool regional = false;
    if (known) {
        for (std::uint16_t i = 0; i < PaperCount() && paper < 0; ++i)
            if (IsPaperUsable(i, strict) && IsPaperForRegion(i, region)) paper = i;
        regional = paper >= 0;
    }
    if (paper < 0)
        for (std::uint16_t i = 0; i < PaperCount() && paper < 0; ++i)
            if (IsPaperUsable(i, strict)) paper = i;
    if (paper < 0 || !known) return;
    const auto i = static_cast<std::uint16_t>(paper);
    std::int32_t code = 0, extent[2] = {};
    GetPaperId(i, &code);
    CCfgDat::GetPaperExtent(i, extent, sizeof extent);
    SetPaperCodeField(static_cast<std::uint16_t>(code));
    SetPaperSizeField(static_cast<std::int16_t>(code));
    StorePublicPaperSize((std::int64_t(extent[0]) * 254 + 180) / 360, (std::int64_t(extent[1]) * 254 + 180) / 360);
    SetPaperIndexField(static_cast<std::int16_t>(paper));
    SettlePublicPaperExtent();  // a paper of fixed size: the extent the paper chain gives for it
    // The default size in the unit of the measurement system, from 1/360 inch.
    auto inUnit = [&](std::int64_t v) { return static_cast<std::int32_t>(metric ? (v * 254 + 180) / 360 : (v * 100 + 180) / 360); };
    std::int32_t w = inUnit(extent[0]), h = inUnit(extent[1]);
    Text info, value;
    if (regional && Flnx().GetDataFilePath(info)) {
        if (Host().ReadProfileString(info, u"ZULPaperInfo", u"UserDefineDefaultWidth", value) && ParseInt(value) != 0)
            w = inUnit(ParseInt(value));
        if (Host().ReadProfileString(info, u"ZULPaperInfo", u"UserDefineDefaultHeight", value) && ParseInt(value) != 0)
            h = inUnit(ParseInt(value));
    }
    SetUserPaperWidth(w);  // each only when above 0
    SetUserPaperHeight(h);
    SetUserPaperUnitField(metric ? 1 : 2);
}

void CData::MatchPaperToSource(const DriverDevMode& v) {
    const bool fitting = TestBits(Bits::PaperFlags888, 0x2 | 0x8) != 0;
    const int code = fitting ? v.wPaperCode : v.dmPaperSize;
    std::uint16_t index = 0;
    auto find = [&](int kind) {
        return code < 768 ? FindPaperForCurrentSource(kind, code, &index) : FindUserPaperForCurrentSource(kind, code, &index);
    };
    if (find(2)) return;
    const int s = GetSourceIndex();
    if (s >= 0 && s < SourceCount() && TestSourceCaps(static_cast<std::uint16_t>(s), 0x2000)) {
        Priv().dwPaperFlags888 &= ~(0x1u | 0x8u | 0x6u);
    } else if (find(1)) {
        Priv().dwPaperFlags888 = (Priv().dwPaperFlags888 & ~0x8u) | 0x1u | 0x6u;
    }
    SetPaperCodeField(static_cast<std::uint16_t>(GetPaperCodeByIndex(FindDefaultPaperForMask(StrictSourceMask()))));
}

void CData::ApplyPaperCapabilityResets(int code) {
    std::uint16_t i = 0;
    if (!FindPaperForCurrentSource(0, code, &i)) return;
    if (HasPaperCapability(i, 0x10) && IsAutoDuplexOn()) ResetModelDefaults();
    if (HasPaperCapability(i, 0x20) && GetOption760() == 2) SetOption760(1);
    if (HasPaperCapability(i, 0x40) && GetMediaOption(8) == 1) SetMediaOption(8, 0);
}

}  // namespace kv::driverui
