// Duplex, binding edge, collate and the special paper mode: the rules that need no page-layout
// chain (the binding edge and flip direction, the source's collate and option classes, the duplex
// dependency bit, the special paper mode and its extension-list rows).
#include <cstdint>

#include "driver/ui/engine/CData.h"
#include "driver/ui/modeldata/ModelDataLayout.h"

namespace kv::driverui {

using modeldata::CfgTable;

namespace quality = modeldata::quality;

namespace {
// The row of the second extension list in a colour sub-block (1-based, 0 none).
constexpr std::size_t kSubExtListBRow = 0x3E;
}  // namespace

// Page shape ------------------------------------------------------------------------------------

int CData::IsOutputPaperTall() {
    // The stored output-paper size once the page layout ran, else the paper's size in 0.1 mm.
    // The stored size is in dots of each axis' resolution: compared as lengths.
    if (Priv().szArea808[0] > 0 && Priv().szArea808[1] > 0) {
        // Cross-multiplying compares lengths without dividing. With 9600 dots at 1200 across and
        // 6600 dots at 600 down, 6600 x 1200 = 7920000 is at least 9600 x 600 = 5760000, so the
        // paper is tall although it has fewer dots down. A resolution of 0 or less counts as 1.
        const std::int64_t rx = GetResolutionX() > 0 ? GetResolutionX() : 1, ry = GetResolutionY() > 0 ? GetResolutionY() : 1;
        return std::int64_t(Priv().szArea808[1]) * rx >= std::int64_t(Priv().szArea808[0]) * ry;
    }
    std::int32_t extent[2] = {0, 0};
    // A square paper counts as tall, and so does a paper whose extent is unknown.
    if (GetPaperExtent(GetPaperCodeField(), extent) && extent[0] > 0 && extent[1] > 0) return extent[1] >= extent[0];
    return 1;
}

// Binding edge and flip direction ----------------------------------------------------------------

int CData::GetDuplexForBindingEdge() {
    const bool tall = IsOutputPaperTall() != 0;
    const int o = GetOrientation(), l = GetLayout(), e = GetBindingEdge();
    const bool matches = (tall && o == 1) || (!tall && o == 2);
    const bool crosses = (tall && o == 2) || (!tall && o == 1);
    if (e > 2 || (!matches && !crosses)) return 1;
    int longEdge = matches ? (l != 2 ? 2 : 3) : (l != 2 ? 3 : 2);
    if (e == 2) longEdge = longEdge == 2 ? 3 : 2;
    return longEdge;
}

// A result of 1 stands for "not derivable" here, so it leaves the current duplex value alone
// instead of switching duplex off.
void CData::ChooseDuplexForBindingEdge() {
    const int d = GetDuplexForBindingEdge();
    if (d != 1) SetDuplex(d);
}

// The reverse of ChooseDuplexForBindingEdge: the duplex value is kept and the edge is moved to fit
// it. On tall paper with orientation 1 and layout 1, duplex 2 turns edge 2 into 0, and duplex 3
// turns edge 0 or 1 into 2.
void CData::FixBindingEdgeForLayout() {
    const bool tall = IsOutputPaperTall() != 0;
    const int o = GetOrientation(), l = GetLayout(), d = GetDuplex(), e = GetBindingEdge();
    const bool p = (o == 1 && l != 2) || (o == 2 && l == 2);
    const bool q = (o == 1 && l == 2) || (o == 2 && l != 2);
    if ((d == 2 && p) || (d == 3 && q)) {
        // Only a switch between edge 2 and the other edges is made, so an edge of 1 that already
        // fits is not reset to 0.
        if (tall && e == 2) SetBindingEdgeField(0);
        else if (!tall && e != 2) SetBindingEdgeField(2);
    } else if ((d == 2 && q) || (d == 3 && p)) {
        if (tall && e != 2) SetBindingEdgeField(2);
        else if (!tall && e == 2) SetBindingEdgeField(0);
    }
}

// Returns the edge that fits the given values without storing anything; only the paper shape comes
// from the current state. For tall paper, duplex 2, edge 2, orientation 1 and kind 1, rule A
// applies and gives 0. A duplex value other than 2 or 3 returns the edge unchanged.
int CData::CheckBindingCombination(int duplex, int edge, int orientation, int kind) {
    if (kind != 2) kind = 1;
    const bool tall = IsOutputPaperTall() != 0;
    auto ruleA = [&] { return tall ? (edge == 2 ? 0 : edge) : 2; };
    auto ruleB = [&] { return tall ? 2 : (edge == 2 ? 0 : edge); };
    // Duplex 2 takes rule A for (k 1, o not 2) and (k 2, o 2); duplex 3 the other way round.
    const bool first = (kind == 1 && orientation != 2) || (kind == 2 && orientation == 2);
    if (duplex == 2) return first ? ruleA() : ruleB();
    if (duplex == 3) return first ? ruleB() : ruleA();
    return edge;
}

// Collate and the source's option classes ---------------------------------------------------------

void CData::SetCollate(int onChange) {
    std::uint32_t caps = 0;
    if (GetSourceIndex() < 0 || !GetSourceCaps(static_cast<std::uint16_t>(GetSourceIndex()), &caps)) return;
    switch (caps & 0xF) {
    case 1: if (onChange == 1) SetCollateField(1); break;
    case 2: if (onChange == 1) SetCollateField(0); break;
    case 3: SetCollateField(1); break;
    case 4: SetCollateField(0); break;
    default: break;
    }
}

void CData::ApplySourceOptionClass(int onChange) {
    std::uint32_t caps = 0;
    if (GetSourceIndex() < 0 || !GetSourceCaps(static_cast<std::uint16_t>(GetSourceIndex()), &caps)) return;
    // One class: 1 sets and 2 clears on a change only, 3 always sets, 4 always clears.
    auto apply = [&](std::uint32_t cls, Bits word, std::uint32_t bit) {
        if (cls == 1 && onChange == 1) SetBits(word, bit, 1);
        else if (cls == 2 && onChange == 1) SetBits(word, bit, 0);
        else if (cls == 3) SetBits(word, bit, 1);
        else if (cls == 4) SetBits(word, bit, 0);
    };
    // Bits 4 to 7 hold the class for 0x80 of the state word, and bits 8 to 11 the class for 0x1 of
    // the layout flags. Capabilities of 0x430 therefore set the first (class 3) and clear the
    // second (class 4).
    apply((caps >> 4) & 0xF, Bits::State456, 0x80);
    // dwLayoutFlags884 sets only with on == 1 through SetBits; the class gives exactly that.
    apply((caps >> 8) & 0xF, Bits::LayoutFlags884, 0x1);
}

// The duplex dependency bit (0x2 of dwLayoutFlags884) ---------------------------------------------

void CData::UpdateDuplexDependencies(std::int32_t, std::int32_t, std::int32_t) {
    const int s = FindSourceById(GetDefaultSource());
    const auto source = static_cast<std::uint16_t>(s < 0 ? 0 : s);
    auto set = [&](int on) { SetBits(Bits::LayoutFlags884, 0x2, on ? 1 : 0); };
    if (TestModelCapsE(0x4000) && IsAutoDuplexOn()) return set(0);
    if (s >= 0 && TestSourceCaps2(source, 0x100)) return set(0);
    if (TestModelCapsA(0x800000)) return set(1);
    if (s >= 0 && TestSourceCaps(source, 0x20000)) return set(0);
    if (TestModelCapsD(0x200)) {
        // This test is more than a query: it can also move option 760 from 2 to 1.
        if (IsSourceAllowedForMedia(GetDefaultSource())) return set(1);
        const int m = FindMediaById(GetCurrentMediaId());
        if (m >= 0 && TestMediaFlags08(static_cast<std::uint16_t>(m), 0x200000)) return set(0);
    }
    // The output paper: the model paper of wPaperCode, else the last model paper.
    const int code = GetPaperCodeField();
    int paper = FindModelPaperByCode(code);
    if (paper < 0 && PaperCount() > 0) paper = PaperCount() - 1;
    if (paper >= 0 && HasPaperCapability(static_cast<std::uint16_t>(paper), 0x400)) {
        std::uint32_t hint = 0;
        if (GetPaperHandlingHint(static_cast<std::uint16_t>(paper), &hint)) {
            // A hint other than 1 or 2 leaves the bit as it was.
            if (hint == 1) set(1);
            else if (hint == 2) set(0);
        }
    }
}

// Checks a source against the current media; media that is not listed is judged as entry 0. The
// refusals come first, so option 760 is touched only once the pair has passed them.
int CData::IsSourceAllowedForMedia(int binId) {
    int m = FindMediaById(GetCurrentMediaId());
    if (m < 0) m = 0;
    const auto entry = static_cast<std::uint16_t>(m);
    if (TestMediaFlags08(entry, 0x200) && IsAutoDuplexOn()) return 0;
    if (TestMediaFlags08(entry, 0x2000) && binId == 2) return 0;
    if (!TestMediaAvailability(entry, GetSourceSelectionBitById(binId))) return 0;
    if (TestMediaFlags08(entry, 0x800) && GetOption760() == 2) SetOption760(1);
    const int i = FindSourceById(binId);
    if (TestSourceCaps(static_cast<std::uint16_t>(i < 0 ? 0 : i), 0x10000000) && GetOption760() == 2) SetOption760(1);
    return 1;
}

// Value 1 is accepted before any test, so duplex can always be switched off. For other values the
// source, the media and the current model paper can each refuse.
int CData::IsDuplexValueAllowed(int d) {
    if (d == 1) return 1;
    const int s = GetSourceIndex();
    if (s >= 0 && TestSourceCaps(static_cast<std::uint16_t>(s), 0x4000000)) return 0;
    const int m = FindMediaById(GetCurrentMediaId());
    if (m >= 0 && TestMediaFlags08(static_cast<std::uint16_t>(m), 0x200)) return 0;
    if (GetPaperIndex() >= 0 && GetPaperIndex() < PaperCount() &&
        HasPaperCapability(static_cast<std::uint16_t>(GetPaperIndex()), 0x10))
        return 0;
    // Accepting a duplex value also turns option 760 from 2 into 1, so calling this can change the
    // settings.
    if (GetOption760() == 2) SetOption760(1);
    return 1;
}

// Special paper mode ------------------------------------------------------------------------------

int CData::IsSpecialPaperModeAvailable() {
    const int s = GetSourceIndex();
    if (s >= 0 && TestSourceCaps2(static_cast<std::uint16_t>(s), 0x200000)) return 0;
    const int m = FindMediaById(GetCurrentMediaId());
    if (m >= 0 && TestMediaFlags08(static_cast<std::uint16_t>(m), 0x80)) return 0;
    const int code = GetPaperCodeField();
    const int paper = FindModelPaperByCode(code);
    // A model paper settles the answer by itself. User papers are looked up only for codes from
    // 768 up, and a code found in neither list does not block the mode.
    if (paper >= 0) return !HasPaperCapability(static_cast<std::uint16_t>(paper), 0x1000000);
    std::uint16_t user = 0;
    if (code >= 768 && FindUserPaperForCurrentSource(2, code, &user))
        return !TestUserPaperFlags14(user, 0x1000000);
    return 1;
}

// Takes 0 or 1 as a new value, while -1 checks the stored one again. Another value, or a mode that
// is not available, clears the field and ends there.
void CData::SetSpecialPaperMode(int v) {
    const bool recheck = v == -1;
    if (recheck) v = GetSpecialPaperModeField();
    if ((v != 0 && v != 1) || !IsSpecialPaperModeAvailable()) {
        SetSpecialPaperModeField(0);
        return;
    }
    // On a recheck duplex wins and the mode is cleared; on an explicit 1 the mode wins and duplex
    // is switched off.
    if (recheck) {
        if (GetDuplexKind() != 0) SetSpecialPaperModeField(0);
    } else if (v == 1) {
        // Duplex off, bit 0x80 of dwStateFlags456 and the page-state flag off.
        SetDuplex(1);
        Priv().dwBindingFlags &= ~0x265u;
        SetBits(Bits::State456, 0x80, 0);
        SetBits(Bits::State456, 0x100, 0);
        SetSpecialPaperModeField(1);
    } else {
        SetSpecialPaperModeField(0);
    }
    SelectSpecialPaperExtension(1);
}

void CData::SelectSpecialPaperExtension(int d) {
    if (!EnsureLoaded()) return;
    const std::uint16_t n = CCfgDat::Count(CfgTable::ExtA);
    if (n == 0) return;
    // A row whose marker cannot be read takes the value d, so a caller passing 1 accepts such a
    // row as a match.
    auto marker = [&](std::uint16_t row) {
        std::uint32_t m = 0;
        return GetExtListAWord8(row, &m) ? static_cast<int>(m) : d;
    };
    // The current row is kept if its marker is 1; otherwise the first row with that marker is
    // taken. An index past the end of the list starts again at row 0.
    std::uint16_t i = Priv().wExtBIndex < n ? Priv().wExtBIndex : 0;
    if (marker(i) != 1) {
        std::uint16_t k = 0;
        while (k < n && marker(k) != 1) ++k;
        if (k == n) {
            Priv().wExtBIndex = Priv().wExtBValue1 = Priv().wExtBValue2 = 0;
            return;
        }
        i = k;
    }
    Priv().wExtBIndex = i;
    std::uint32_t enable = 0, first = 0, second = 0;
    if (!GetExtListAWord6(i, &enable) || enable == 0) return;
    GetExtListAWord2(i, &first);
    GetExtListAWord4(i, &second);
    // The first word is stored negated in 16 bits: 5 becomes 0xFFFB, which reads as -5 when taken
    // as signed.
    Priv().wExtBValue1 = static_cast<std::uint16_t>(0u - first);
    Priv().wExtBValue2 = static_cast<std::uint16_t>(second);
}

// Delivers a 1-based row number. The index is set to 0 before any test, so after a return of 0 the
// caller holds "no row".
int CData::GetModeEntryIndex(std::uint16_t* index) {
    if (index) *index = 0;
    const int colour = GetColorMode();
    const std::uint16_t r = GetCurrentMediaIndex();
    // Maps the colour mode to the bit that the media record must support: 0 to 0x1, 1 to 0x2, 2 to
    // 0x8. Another mode has no bit and ends the search.
    const std::uint16_t bit = colour == 1 ? 0x2 : colour == 0 ? 0x1 : colour == 2 ? 0x8 : 0;
    if (bit == 0 || r >= MediaRecordCount() || !TestQualityColorModes(r, bit)) return 0;
    std::uint32_t row = 0;
    if (!ReadSubBlockWord(r, colour, kSubExtListBRow, &row) || row == 0) return 0;
    if (index) *index = static_cast<std::uint16_t>(row);
    return 1;
}

void CData::ApplyExtListBDefaults() {
    std::uint16_t k = 0;
    if (!TestModelCapsE(0x800000) || !GetModeEntryIndex(&k)) return;
    const int pair = GetExtAIndex();
    if (pair > 2) return;
    std::uint32_t a = 0, b = 0;
    // GetModeEntryIndex succeeds only with a row of at least 1, so the subtraction cannot wrap.
    const auto row = static_cast<std::uint16_t>(k - 1);
    // Each pair index has its own two words in the row. Both must be readable before either option
    // is set, so the options are never half updated.
    const bool read = pair == 0 ? (GetExtListBWord2(row, &a) && GetExtListBWord4(row, &b))
                      : pair == 1 ? (GetExtListBWord6(row, &a) && GetExtListBWord8(row, &b))
                                  : (GetExtListBWordA(row, &a) && GetExtListBWordC(row, &b));
    if (!read) return;
    SetMediaOption(0, -static_cast<int>(a));
    SetMediaOption(10, static_cast<int>(b));
}

}  // namespace kv::driverui
