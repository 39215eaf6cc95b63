// Paper and paper-source selection: papers for a source, the paper and source indices against the
// codes, the user-defined size (units, limits, the model's width list) and the source tests.
#include <algorithm>
#include <vector>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/PaperLists.h"

namespace kv::driverui {

using modeldata::CfgTable;

namespace {
// The availability bits a lookup of a kind wants for source s (model papers).
std::uint32_t KindMask(int kind, int source, bool model) {
    // With two bits per source, 32 bits hold sources 0 to 15; any other index gives an empty mask
    // instead of an invalid shift.
    if (source < 0 || source >= 16) return 0;
    // Source 2 has the printed bit 0x10 and the document bit 0x20.
    const std::uint32_t printed = 1u << (2 * source), document = 1u << (2 * source + 1);
    switch (kind) {
    case 1: return document;
    case 2: return printed;
    // Kind 3 accepts any availability bit of a model paper, but a user paper must still carry one
    // of this source's bits.
    case 3: return model ? 0xFFFFFFFFu : (printed | document);
    default: return printed | document;
    }
}
}  // namespace

// Snaps a width in 1/360 inch to one of five roll widths: 2100 becomes 2154, and anything from
// 2927 up becomes 2976. Zero stays 0, so an unset width does not turn into a real one.
std::int32_t GetRollWidthClass(std::int32_t width) {
    if (width == 0) return 0;
    if (width < 1623) return 1446;
    if (width < 1977) return 1800;
    if (width <= 2515) return 2154;
    if (width < 2927) return 2877;
    return 2976;
}

std::uint16_t CData::UserPaperCount() {
    std::uint32_t n = 0;
    if (!GetUserPaperCount(&n)) return 0;
    // The cap keeps the 16-bit loop counters and the combined paper indices built from this count
    // in range.
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(n, 0x7FFF));
}

// The first paper with the code that also passes the mask wins. On failure the index is set to 0,
// which is a valid index too, so callers must test the return value.
int CData::FindPaperForMode(int kind, int code, std::uint16_t* index, int source) {
    const std::uint32_t mask = KindMask(kind, source, true);
    for (std::uint16_t i = 0; i < PaperCount(); ++i) {
        std::int32_t c = 0;
        if (GetPaperId(i, &c) && c == code && IsPaperUsable(i, mask)) {
            if (index) *index = i;
            return 1;
        }
    }
    if (index) *index = 0;
    return 0;
}

int CData::FindUserPaperForMode(int kind, int code, std::uint16_t* index, int source) {
    const std::uint32_t mask = KindMask(kind, source, false);
    const std::uint16_t n = UserPaperCount();
    for (std::uint16_t i = 0; i < n; ++i) {
        std::int32_t c = 0;
        if (GetUserPaperCode(i, &c) && c == code && TestUserPaperAvailability(i, mask)) {
            if (index) *index = i;
            return 1;
        }
    }
    if (index) *index = 0;
    return 0;
}

// Uses one numbering for both tables, model papers first: with 40 model papers, index 42 is user
// paper 2. A negative index or an unreadable code gives 0.
std::int16_t CData::GetPaperCodeByIndex(int i) {
    std::int32_t c = 0;
    if (i < 0) return 0;
    if (i < PaperCount()) return GetPaperId(static_cast<std::uint16_t>(i), &c) ? static_cast<std::int16_t>(c) : 0;
    return GetUserPaperCode(static_cast<std::uint16_t>(i - PaperCount()), &c) ? static_cast<std::int16_t>(c) : 0;
}

// The inverse of GetPaperCodeByIndex, with the same combined numbering. The source is not
// considered, and a code found in both tables resolves to the model paper.
std::uint16_t CData::FindPaperIndexByCode(int code) {
    const std::uint16_t n = PaperCount();
    for (std::uint16_t i = 0; i < n; ++i) {
        std::int32_t c = 0;
        if (GetPaperId(i, &c) && c == code) return i;
    }
    const std::uint16_t m = UserPaperCount();
    for (std::uint16_t i = 0; i < m; ++i) {
        std::int32_t c = 0;
        if (GetUserPaperCode(i, &c) && c == code) return static_cast<std::uint16_t>(n + i);
    }
    // Not found looks the same as the first paper.
    return 0;
}

// The returned index counts within one table, not in the combined numbering, so it is meaningful
// only together with kind: 1 model, 2 user, 0 none. No match returns 0xFFFF.
std::uint16_t CData::FindCurrentPaper(int* kind) {
    const int code = TestBits(Bits::PaperFlags888, 0x1) ? GetPaperCodeField() : GetPaperSize();
    std::uint16_t index = 0;
    if (FindPaperForCurrentSource(0, code, &index)) {
        if (kind) *kind = 1;
        return index;
    }
    if (FindUserPaperForCurrentSource(0, code, &index)) {
        if (kind) *kind = 2;
        return index;
    }
    if (kind) *kind = 0;
    return 0xFFFF;
}

std::uint32_t CData::GetSourceSelectionBit(int source) {
    if (source < 0 || source >= 16) return 0;
    // Under the paper flag the document bit is chosen, unless the source has capability 0x2000:
    // source 3 then gives 0x80 instead of 0x40.
    if (TestBits(Bits::PaperFlags888, 0x1) && !TestSourceCaps(static_cast<std::uint16_t>(source), 0x2000))
        return 1u << (2 * source + 1);
    return 1u << (2 * source);
}

int CData::IsPaperCode(int code, std::uint16_t i) {
    std::int32_t c = 0;
    return GetPaperId(i, &c) && c == code;
}

int CData::IsPaperForRegion(std::uint16_t i, int regions) {
    std::int32_t flags = 0;
    if (!GetPaperRegionFlags(i, &flags)) return 0;
    // Only the two lowest region bits are compared; one shared bit is enough.
    return ((regions & 1) && (flags & 1)) || ((regions & 2) && (flags & 2));
}

// The two flags may come from different entries, as long as both entries have this code.
int CData::GetPaperGroupFlags(int code) {
    bool a = false, b = false;
    for (std::uint16_t i = 0; i < PaperCount(); ++i) {
        if (GetPaperCodeByIndex(i) != code) continue;
        a = a || TestPaperFlags18(i, 0x100000);
        b = b || TestPaperFlags18(i, 0x200000);
        if (a && b) return 1;
    }
    return 0;
}

int CData::CheckSourceFlag800() {
    const int s = GetSourceIndex();
    // Sources with 0x400000 are turned away here, while IsRollTrimAvailable requires that
    // capability, so the two tests never hold for the same source.
    if (s < 0 || TestSourceCaps(static_cast<std::uint16_t>(s), 0x400000)) return 0;
    return TestSourceCaps2(static_cast<std::uint16_t>(s), 0x800);
}

int CData::IsRollTrimAvailable() {
    const int s = GetSourceIndex();
    if (s < 0) return 0;
    const auto i = static_cast<std::uint16_t>(s);
    return TestModelCapsE(1) && TestSourceCaps(i, 0x400000) && !TestBits(Bits::PaperFlags888, 0x2 | 0x8) &&
           GetRollOption() != 1 && TestSourceCaps2(i, 0x800);
}

int CData::IsSourceFlag400000Mode1() {
    const int s = GetSourceIndex();
    return s >= 0 && TestSourceCaps(static_cast<std::uint16_t>(s), 0x400000) && GetRollOption() == 1;
}

int CData::HasSourceWithoutFlag800000() {
    for (std::uint16_t i = 0; i < SourceCount(); ++i)
        if (!TestSourceCaps(i, 0x800000)) return 1;
    return 0;
}

int CData::CheckSourceFlag800000() {
    const int s = GetSourceIndex();
    if (s >= 0 && !TestSourceCaps(static_cast<std::uint16_t>(s), 0x800000)) return 1;
    // Reached with no current source or one that has the flag; duplex kind 3 in landscape still
    // counts.
    return GetDuplexKind() == 3 && GetOrientation() == 2;
}

int CData::GetUserPaperLimits(std::int32_t minimum[2], std::int32_t maximum[2]) {
    // Without a current source the limits of source 0 apply.
    const int s = GetSourceIndex() < 0 ? 0 : GetSourceIndex();
    return GetSourceMinSize(static_cast<std::uint16_t>(s), minimum, 8) &&
           GetSourceMaxSize(static_cast<std::uint16_t>(s), maximum, 8);
}

// Works in a fixed order: take over the changed sides, hold them within the source limits, settle
// the field bits, then bring the public size and the stored user size into line.
void CData::ApplyForeignPaperSize(const DriverDevMode& other) {
    if ((other.dmFields & kDmPaperLength) && other.dmPaperLength != GetPaperLength()) SetPaperLength(other.dmPaperLength);
    if ((other.dmFields & kDmPaperWidth) && other.dmPaperWidth != GetPaperWidth()) SetPaperWidth(other.dmPaperWidth);
    std::int32_t minimum[2] = {}, maximum[2] = {};
    if (GetUserPaperLimits(minimum, maximum)) {
        // The limits are 32-bit but the public fields are 16-bit, so a large maximum is cut to
        // 32767 and cannot turn negative.
        auto clamp16 = [](std::int32_t v) { return static_cast<std::int16_t>(std::min<std::int32_t>(v, 32767)); };
        if (other.dmPaperWidth > maximum[0]) SetPaperWidth(clamp16(maximum[0]));
        else if (other.dmPaperWidth < minimum[0]) SetPaperWidth(clamp16(minimum[0]));
        if (other.dmPaperLength > maximum[1]) SetPaperLength(clamp16(maximum[1]));
        else if (other.dmPaperLength < minimum[1]) SetPaperLength(clamp16(minimum[1]));
    }
    // Has to follow the clamping, which may have raised an empty side to the minimum. If either
    // side is below 1, both are cleared along with their field bits.
    if (other.dmPaperLength < 1 || other.dmPaperWidth < 1) {
        SetPaperLength(0);
        SetPaperWidth(0);
        Pub().dmFields &= ~(kDmPaperLength | kDmPaperWidth);
    } else {
        Pub().dmFields |= kDmPaperLength | kDmPaperWidth;
    }
    const bool inch = GetUserPaperUnitField() == 2;
    // With this flag the stored user size is the master and overwrites the public size; without it
    // the public size, if both sides are set, overwrites the stored one.
    if (TestBits(Bits::OptionFlags288, 0x4)) {
        // The public fields hold tenths of a millimetre: 850 hundredths of an inch become 2159,
        // and toUnit below turns 2159 back into 850.
        auto toTenth = [&](std::uint32_t v) { return inch ? static_cast<std::int32_t>((std::int64_t(v) * 254 + 50) / 100) : static_cast<std::int32_t>(v); };
        SetPaperWidth(static_cast<std::int16_t>(std::min<std::int32_t>(toTenth(GetUserPaperWidth()), 32767)));
        SetPaperLength(static_cast<std::int16_t>(std::min<std::int32_t>(toTenth(GetUserPaperHeight()), 32767)));
    } else if (GetPaperWidth() >= 1 && GetPaperLength() >= 1) {
        auto toUnit = [&](std::int32_t v) { return inch ? (v * 100 + 127) / 254 : v; };
        SetUserPaperSize(toUnit(GetPaperWidth()), toUnit(GetPaperLength()));
    }
}

void CData::SetUserPaperUnit(int unit) {
    // Converting twice to the same unit would scale the numbers again, so an unchanged unit ends
    // here.
    if (unit == GetUserPaperUnitField()) return;
    ConvertUserPaperUnit(unit);
    SetUserPaperUnitField(static_cast<std::uint16_t>(unit));
}

// Expects the stored numbers to be in the other unit; it does not check the unit field, which
// SetUserPaperUnit updates afterwards.
void CData::ConvertUserPaperUnit(int unit) {
    const std::int64_t w = GetUserPaperWidth(), h = GetUserPaperHeight();
    std::int64_t nw = 0, nh = 0;
    if (unit == 1) {
        // The width passes through the roll widths on its way to metric: 850 gives 3060, snaps to
        // 2976 and ends as 2100. The height is converted directly.
        const std::int32_t c = GetRollWidthClass(static_cast<std::int32_t>((w * 360 + 50) / 100));
        nw = (std::int64_t(c) * 254 + 180) / 360;
        nh = (h * 254 + 50) / 100;
    } else {
        nw = SnapInchWidth(static_cast<std::int32_t>((w * 100 + 127) / 254));
        nh = (h * 100 + 127) / 254;
    }
    // A result of 0 or one beyond 32 bits is dropped, and that side keeps its old number.
    if (nw > 0 && nw <= 0x7FFFFFFF) SetUserPaperWidth(static_cast<std::int32_t>(nw));
    if (nh > 0 && nh <= 0x7FFFFFFF) SetUserPaperHeight(static_cast<std::int32_t>(nh));
}

int CData::ChooseUserDefinedWidth(int nDefault, std::int32_t* width) {
    const std::uint16_t savedUnit = GetUserPaperUnitField();
    // The unit field is held at 1 while limits and list are handled. It must be restored on every
    // way out, or the settings would be left with a unit that does not fit their numbers.
    SetUserPaperUnitField(1);
    std::int32_t minimum[2] = {}, maximum[2] = {};
    GetUserPaperLimits(minimum, maximum);
    // The value is read with an empty default: a file without the key gives the empty list,
    // which is read to its end.
    Text file, list;
    bool complete = true;
    // A list of 260 characters or more counts as incomplete: its first 259 are still used, but the
    // method returns 0.
    if (Flnx().GetDataFilePath(file) && Host().ReadProfileString(file, u"ZULPaperInfo", u"UserDefineWidth", list))
        complete = list.size() < 260;
    else
        list.clear();
    const std::vector<std::int32_t> kept = ParseWidthList(list.substr(0, 259), minimum[0], maximum[0]);
    // When no width lies within the limits, the caller's value is left as it was.
    if (width && !kept.empty()) *width = ChooseWidth(kept, nDefault);
    SetUserPaperUnitField(savedUnit);
    return complete ? 1 : 0;
}

// Unlike GetPaperSize it truncates, adds no margins and fails for a code the current source does
// not take. A metric side of 1480 gives 2097 here and 2098 there.
int CData::GetPaperExtent(int code, std::int32_t extent[2]) {
    if (!extent) return 0;
    const bool inch = GetUserPaperUnitField() == 2;
    auto fromUser = [&](std::int64_t w, std::int64_t h, bool inchUnit) {
        if (inchUnit) {
            extent[0] = GetRollWidthClass(static_cast<std::int32_t>(w * 360 / 100));
            extent[1] = static_cast<std::int32_t>(h * 360 / 100);
        } else {
            extent[0] = static_cast<std::int32_t>(w * 360 / 254);
            extent[1] = static_cast<std::int32_t>(h * 360 / 254);
        }
    };
    std::uint16_t index = 0;
    if (code == 256) {
        fromUser(GetUserPaperWidth(), GetUserPaperHeight(), inch);
    } else if (FindPaperForCurrentSource(0, code, &index)) {
        if (!CCfgDat::GetPaperExtent(index, extent, 8)) return 0;
    } else if (FindUserPaperForCurrentSource(0, code, &index)) {
        std::int32_t raw[2] = {};
        std::int32_t unit = 1;
        if (!GetUserPaperExtentRaw(index, raw, 8)) return 0;
        GetUserPaperUnit(index, &unit);
        fromUser(raw[0], raw[1], unit != 1);
    } else {
        return 0;
    }
    return 1;
}

// Media mode synchronisation and the papers of the current source -------------------------------

int CData::SyncMediaModeFromTable() {
    // Cleared first so that each failing return leaves the flag at 0.
    m_bMediaModeSynced = 0;
    if (!EnsureLoaded() || MediaRecordCount() == 0) return 0;
    const std::uint16_t current = GetCurrentMediaIndex();
    // An index beyond the table gives word 0 instead of reading outside the records.
    const std::uint16_t word = current < MediaRecordCount()
                                   ? modeldata::LoadU16(CCfgDat::Record(CfgTable::Quality, current) + 0x1E)
                                   : 0;
    for (std::uint16_t i = 0; i < MediaRecordCount(); ++i) {
        std::uint32_t id = 0;
        std::int32_t code = 0;
        // A record must belong to the current media and carry the word read above; the first one
        // that does sets the mode.
        if (!GetMediaIdAt(i, &id) || id != GetCurrentMediaId() || !GetQualityModeId(i, &code) || code != word) continue;
        SetMediaModeId(static_cast<std::int16_t>(code));
        m_bMediaModeSynced = 1;
        RecalcDependentSettings();
        return 1;
    }
    return 0;
}

// With a null array it only counts, so a caller can ask for the number first and then pass an
// array of at least that size; no bound is checked while writing.
std::uint32_t CData::GetPaperCodesForSource(std::uint32_t* pCodes) {
    if (!EnsureLoaded()) return 0;
    const std::uint32_t mask = GetCurrentSourceMask();
    std::uint32_t n = 0;
    auto put = [&](std::int32_t code) {
        if (pCodes) pCodes[n] = static_cast<std::uint32_t>(code);
        ++n;
    };
    for (std::uint16_t i = 0; i < PaperCount(); ++i) {
        std::int32_t code = 0;
        if (IsPaperUsable(i, mask) && GetPaperId(i, &code)) put(code);
    }
    // The user-defined papers of the source follow, as in the device-capability lists.
    for (std::uint16_t u = 0; u < UserPaperCount(); ++u) {
        std::int32_t code = 0;
        if (TestUserPaperAvailability(u, mask) && GetUserPaperCode(u, &code)) put(code);
    }
    return n;
}

}  // namespace kv::driverui
