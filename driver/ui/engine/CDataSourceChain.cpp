// The paper-source chain: after the source changed (by index or by bin id) the index and the bin
// id are made to agree, the state flags follow the new source's capabilities, and the paper,
// layout, roll and duplex settings are checked again in a fixed order.
#include <cstdint>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
// Kinds of the chain.
constexpr int kSourceIdSet = 11;
// The kind tells ValidateSourceChange which field leads: with 15 the index decides the bin id,
// with 11 the bin id decides the index. Only kind 15 goes through ApplySourceOptions.
constexpr int kSourceIndexSet = 15;
}  // namespace

// Setters ---------------------------------------------------------------------------------------

void CData::StoreSourceIndex(int index) {
    // An index outside the table, or one whose bin id can't be read, leaves both fields as they
    // were, so the pair is written together or not at all. The chain is not run here; the flags,
    // paper and layout stay as they are.
    if (index < 0 || index >= SourceCount()) return;
    std::int32_t id = 0;
    if (!GetSourceId(static_cast<std::uint16_t>(index), &id)) return;
    SetSourceIndexField(static_cast<std::int16_t>(index));
    SetDefaultSourceField(static_cast<std::int16_t>(id));
}

void CData::SetDefaultSource(int binId, int onChange) {
    // The old id has to be read before the field is overwritten, because the chain examines the
    // source being left. Unlike SetSourceIndex there is no test for an equal value: setting the
    // same id again runs the whole chain.
    const int previous = GetDefaultSource();
    SetDefaultSourceField(static_cast<std::int16_t>(binId));
    ValidateSourceChange(kSourceIdSet, previous, onChange);
}

void CData::SetSourceIndex(int index, int onChange) {
    const int previous = GetSourceIndex();
    if (index == previous) return;
    // The index is stored unchecked; step 1 of the chain replaces one outside the table and then
    // derives the bin id from it.
    SetSourceIndexField(static_cast<std::int16_t>(index));
    ValidateSourceChange(kSourceIndexSet, previous, onChange);
}

std::uint16_t CData::GetDefaultSourceIndex() {
    // The current media's default source (its word 0x28 is a bin id); the first source when no
    // source has that id.
    const int s = FindSourceById(GetCurrentMediaTypeWord28());
    return static_cast<std::uint16_t>(s >= 0 && s < SourceCount() ? s : 0);
}

// Queries ----------------------------------------------------------------------------------------

int CData::HasSameSourceCapabilities(int source) {
    const int s = GetSourceIndex();
    std::uint32_t a = 0, b = 0;
    // The chain calls this after the new index is stored, so it compares the previous source with
    // the new one. A previous index outside the table, such as -1, counts as different. Only the
    // first capability word is compared, and as a whole.
    if (source < 0 || s < 0 || source >= SourceCount() || s >= SourceCount()) return 0;
    if (!GetSourceCaps(static_cast<std::uint16_t>(source), &a) || !GetSourceCaps(static_cast<std::uint16_t>(s), &b)) return 0;
    return a == b ? 1 : 0;
}

void CData::UpdatePaperStateFlag() {
    // The bit is the OR of three conditions, asked in turn until one holds: State468 bit 0x1, bit
    // 0x1 of the paper at the paper index, and flag 0x200 of the current media record. Paper
    // indexes run on from the model papers into the user papers: with 40 model papers, index 42 is
    // user paper 2.
    bool on = TestBits(Bits::State468, 0x1) != 0;
    if (!on) {
        const int p = GetPaperIndex();
        if (p >= 0 && p < PaperCount()) on = HasPaperCapability(static_cast<std::uint16_t>(p), 0x1) != 0;
        else if (p >= PaperCount() && p - PaperCount() < UserPaperCount())
            on = TestUserPaperFlags14(static_cast<std::uint16_t>(p - PaperCount()), 0x1) != 0;
    }
    if (!on) {
        const std::uint16_t record = GetCurrentMediaIndex();
        on = record < MediaRecordCount() && HasMediaFlag(record, 0x200);
    }
    SetBits(Bits::State460, 0x8, on ? 1 : 0);
}

int CData::GetPaperDefaultTrimMode() {
    // With paper flag 0x2 or 0x8 the printed paper has its own code; otherwise the document paper
    // size is used. Model papers are searched before user papers.
    const int code = TestBits(Bits::PaperFlags888, 0x2 | 0x8) ? GetPaperCodeField() : GetPaperSize();
    std::uint16_t i = 0;
    std::int32_t word = 0;
    if (FindPaperForCurrentSource(2, code, &i)) {
        if (!GetPaperValue2C(i, &word)) return 0;
    } else if (FindUserPaperForCurrentSource(2, code, &i)) {
        if (!GetUserPaperValue2C(i, &word)) return 0;
    } else {
        return 0;
    }
    // The low four bits hold the mode plus one, with 0 for none: a word of 0x13 gives 3 and so
    // mode 2, while low bits of 0 and 1 both give mode 0.
    const int low = word & 0xF;
    return low == 0 ? 0 : low - 1;
}

void CData::ApplyDefaultTrimMode() { SetTrimModeField(static_cast<std::uint16_t>(GetPaperDefaultTrimMode())); }

void CData::ResetModelDefaults() {
    if (IsAutoDuplexOn()) SetBits(Bits::BindingFlags, 0x4, 0);
    if (IsDuplexOn()) ChangeDuplex(1);
    // Models without capability D 128 keep their collate, page state and State456 0x80 values; for
    // the others the capability E bits supply the collate and State456 defaults.
    if (TestModelCapsD(128)) {
        SetCollateField(TestModelCapsE(0x20000000) ? 1 : 0);
        SetPageStateFlag(0);
        SetBits(Bits::State456, 0x80, TestModelCapsE(0x40000000));
    }
}

// The layout reset of papers and sources that allow one page per sheet only ----------------------

int CData::IsLayoutResetNeeded() {
    // This makes the same test as ResetLayoutForPaper without changing anything, but leaves out
    // the square-paper case. A change to the shared conditions belongs in both methods.
    const int s = GetSourceIndex();
    bool condition = s >= 0 && s < SourceCount() && TestSourceCaps(static_cast<std::uint16_t>(s), 0x1000);
    // The poster exception lifts only the source's 0x1000 condition. A paper code or attribute of
    // 2 or 3 still asks for the reset.
    if ((IsRollTrimAvailable() || CheckSourceFlag800()) && IsPosterLayout()) condition = false;
    const std::uint32_t doc = GetCurrentPaperCode(), out = GetCurrentPaperAttribute();
    return condition || doc == 2 || doc == 3 || out == 2 || out == 3 ? 1 : 0;
}

void CData::ResetLayoutForPaper() {
    const int s = GetSourceIndex();
    bool condition = s >= 0 && s < SourceCount() && TestSourceCaps(static_cast<std::uint16_t>(s), 0x1000);
    if ((IsRollTrimAvailable() || CheckSourceFlag800()) && IsPosterLayout()) condition = false;
    // This stands after the poster exception on purpose of order: a square printed paper with
    // layout 2 or higher is reset even when the exception has just cleared the condition.
    if (IsSquarePaper(GetPaperCodeField()) && GetLayout() >= 2) condition = true;
    const std::uint32_t doc = GetCurrentPaperCode(), out = GetCurrentPaperAttribute();
    if (condition || doc == 2 || doc == 3 || out == 2 || out == 3) {
        SetLayout(1);
        SetBits(Bits::State456, 0x40, 0);
    }
}

// The chain --------------------------------------------------------------------------------------

void CData::ValidateSourceChange(int kind, int previous, int onChange) {
    // With no sources there is no index that could be made valid, so nothing is checked and the
    // caller's stored value stays.
    if (!EnsureLoaded() || SourceCount() == 0) return;
    const std::uint16_t count = SourceCount();
    auto idOf = [&](int s) {
        std::int32_t id = 0;
        GetSourceId(static_cast<std::uint16_t>(s), &id);
        return id;
    };
    // 1. Index and bin id agree; the bin id examined last decides the roll test of step 4.
    int previousIndex = previous;
    // For a new index this is the new bin id. For a new bin id it is the old one while the table
    // still has it: going from 257 to 7 with both present, step 4 tests 257, the source being
    // left.
    int examined = 0;
    if (kind == kSourceIndexSet) {
        // An index outside the table falls back to the media's default source. The bin id is
        // written afterwards, from the corrected index.
        if (GetSourceIndex() < 0 || GetSourceIndex() >= count) SetSourceIndexField(static_cast<std::int16_t>(GetDefaultSourceIndex()));
        SetDefaultSourceField(static_cast<std::int16_t>(idOf(GetSourceIndex())));
        examined = GetDefaultSource();
    } else {
        // An id that no source has is replaced by the id of the media's default source and looked
        // up once more. If that fails too, index 0 is stored, so the steps below can use the index
        // without a range check.
        int s = FindSourceById(GetDefaultSource());
        if (s < 0) {
            SetDefaultSourceField(static_cast<std::int16_t>(idOf(GetDefaultSourceIndex())));
            s = FindSourceById(GetDefaultSource());
        }
        SetSourceIndexField(static_cast<std::int16_t>(s < 0 ? 0 : s));
        const int p = FindSourceById(previous);
        examined = p >= 0 ? previous : GetDefaultSource();
        if (p >= 0) previousIndex = p;
    }
    // Taken only now that step 1 has settled the index; the capability tests below all refer to
    // this source.
    const auto source = static_cast<std::uint16_t>(GetSourceIndex());
    auto caps = [&](std::uint32_t bit) { return TestSourceCaps(source, bit) != 0; };
    // 2, 3. The capability flags; the second roll kind.
    ApplySourceCapabilities();
    // With capability D 0x200 the bit is set or cleared to match the source: a word of 0x4000 sets
    // it, 0x84000 clears it. Other models only ever have it cleared here.
    if (TestModelCapsD(0x200)) SetBits(Bits::State468, 0x100, caps(0x4000) && !caps(0x80000));
    else if (!caps(0x4000)) SetBits(Bits::State468, 0x100, 0);
    // 4. Scaling ends on a roll.
    if (TestModelCapsD(0x200) && TestBits(Bits::PaperFlags888, 0x8) && (IsRollSourceId(examined) || IsRollSource4000(examined)))
        SetPaperFlags(-2);
    // 5, 6.
    const int same = HasSameSourceCapabilities(previousIndex);
    if (kind == kSourceIndexSet) ApplySourceOptions(same);
    if (GetDefaultSource() != 4 && GetDefaultSource() != 259) CheckUserPaperLimit();
    // 7-9. Follow-up, the document paper for the source, the page.
    ApplySourceFollowUp(onChange);
    // The document paper is settled before the page is laid out; step 10 lays the page out again
    // if it has to replace the printed paper.
    SelectPaperForSource(GetSourcePaperMask(GetSourceIndex()));
    UpdatePageLayout();
    // 10. The output paper stays when the source feeds it.
    const int code = GetPaperCodeField();
    std::uint16_t found = 0;
    // Model papers are tried with the strict mask first, then user papers. Only when neither
    // yields a match for the printed code does the default paper for the mask take its place.
    const std::uint32_t strict = StrictSourceMask();
    bool outputFed = false;
    for (std::uint16_t i = 0; i < PaperCount() && !outputFed; ++i)
        outputFed = IsPaperCode(code, i) && IsPaperUsable(i, strict);
    if (!outputFed) outputFed = FindUserPaperForCurrentSource(0, code, &found) != 0;
    if (!outputFed) {
        SetPaperCodeField(static_cast<std::uint16_t>(GetPaperCodeByIndex(FindDefaultPaperForMask(strict))));
        UpdatePageLayout();
    }
    // 11-14.
    if (!TestModelCapsD(0x100)) ApplyRollSourceSettings(onChange);
    UpdatePaperStateFlag();
    // This answer serves the 0x2000 case only. The later test asks for the duplex kind again,
    // since ChangeDuplex may have altered it, and calls ChangeDuplex(1) for every source without
    // 0x100000, whatever the kind.
    const bool allowed = SourceAllowsDuplexKind(source, GetDuplexKind()) != 0;
    if (caps(0x2000)) {
        SetPaperFlags(-2);
        if (!allowed) ChangeDuplex(1);
    }
    // The public extent of the paper as the paper chain gives it under the new source and layout
    // (a borderless roll layout begun or ended here changes the width).
    if (!(caps(0x100000) && SourceAllowsDuplexKind(source, GetDuplexKind()))) ChangeDuplex(1);
    SettlePublicPaperExtent();
}

void CData::ApplySourceCapabilities() {
    // There is no range check, so the index must already be valid, as it is after step 1 of the
    // chain.
    const auto source = static_cast<std::uint16_t>(GetSourceIndex());
    auto caps = [&](std::uint32_t bit) { return TestSourceCaps(source, bit) != 0; };
    // Either capability turns bit 0x1 on and leaves the dependent bits alone. Without both, the
    // dependent bits are cleared along with it, so no roll option outlives the change to another
    // source.
    if (caps(0x4000) || TestSourceCaps2(source, 0x1)) {
        SetBits(Bits::State468, 0x1, 1);
    } else {
        SetBits(Bits::State468, 0x1 | 0x100 | 0x20 | 0x40, 0);
        SetBits(Bits::State472, 0x1 | 0x2 | 0x8, 0);
    }
    // Bin id 268 sets this bit whatever its capability word says, so the bin id must already agree
    // with the index.
    SetBits(Bits::State468, 0x8, caps(0x40000) || GetDefaultSource() == 268);
    SetBits(Bits::State468, 0x80, caps(0x80000));
    if (caps(0x10000)) SetWatermarkState(0);
    SetBits(Bits::State456, 0x4, caps(0x400000));
}

void CData::ApplySourceOptions(int same) {
    // Models without capability D 0x100 need just one rule: State468 bit 0x4 lasts only on bin id
    // 530.
    if (!TestModelCapsD(0x100)) {
        if (GetDefaultSource() != 530) SetBits(Bits::State468, 0x4, 0);
        return;
    }
    const int id = GetDefaultSource();
    const bool on1 = TestBits(Bits::State468, 0x1) != 0;
    const bool on80 = TestBits(Bits::State468, 0x80) != 0;
    if (!on1 || on80) SetBits(Bits::State468, 0x20, 0);
    const bool class4Sheet = SourceHasClass4(id) && !SourceHasCap40000(id);
    if (class4Sheet) {
        SetBits(Bits::State472, 0x1, 0);
        SetBits(Bits::State468, 0x2, 0);
    }
    if ((on1 && !on80) || class4Sheet) SetBits(Bits::State468, 0x4, 0);
    // Coming last, this wins over the class 4 clearing above: with bit 0x1 on and a source of
    // different capabilities, State472 bit 0x1 is cleared there and set again here. When the
    // capabilities are the same, the earlier choice is kept.
    if (!same && (TestBits(Bits::State468, 0x1) || TestBits(Bits::State468, 0x80))) {
        SetBits(Bits::State472, 0x1, 1);
        SetBits(Bits::State468, 0x2, 0);
    }
}

void CData::ApplySourceFollowUp(int onChange) {
    const auto source = static_cast<std::uint16_t>(GetSourceIndex());
    auto caps = [&](std::uint32_t bit) { return TestSourceCaps(source, bit) != 0; };
    // With duplex on, this bit decides whether the source may still touch collate, the option
    // class and, at the end, the page state flag.
    const bool secondBit4 = TestSourceCaps2(source, 0x4) != 0;
    if (!IsDuplexOn() || secondBit4) {
        SetCollate(onChange);
        if (!TestModelCapsD(0x100)) ApplySourceOptionClass(onChange);
    }
    std::uint32_t word = 0;
    GetSourceCaps(source, &word);
    // One four-bit field gives the rule for LayoutFlags884 bit 0x1: 0x100 and 0x200 are defaults
    // applied only when onChange is 1, while 0x300 and 0x400 force the bit on every pass. A word
    // of 0x4300 gives 0x300, so the bit is set even with onChange 0.
    switch (word & 0xF00) {
    case 0x100: if (onChange == 1) SetBits(Bits::LayoutFlags884, 0x1, 1); break;
    case 0x200: if (onChange == 1) SetBits(Bits::LayoutFlags884, 0x1, 0); break;
    case 0x300: SetBits(Bits::LayoutFlags884, 0x1, 1); break;
    case 0x400: SetBits(Bits::LayoutFlags884, 0x1, 0); break;
    default: break;
    }
    UpdateDuplexDependencies();
    // This check does nothing when onChange is 0; ResetLayoutForPaper after it tests the layout in
    // either case.
    CheckSourceLayoutSupport(onChange);
    ResetLayoutForPaper();
    // With bits 0x2 and 0x8 gone, FindCurrentPaperRef and GetPaperDefaultTrimMode go by the
    // document paper again instead of the printed code.
    if (caps(0x2000)) Priv().dwPaperFlags888 &= ~(0x1u | 0x8u | 0x2u | 0x4u);
    const int id = GetDefaultSource();
    if (TestModelCapsD(0x200) && (id == 258 || id == 264 || id == 531) && GetRollOption() == 1) SetPaperFlags(-2);
    if (IsSourceFlag400000Mode1()) SetPaperFlags(-2);
    if (caps(0x10000)) SetWatermarkState(0);
    if (IsDuplexOn() && !secondBit4) {
        UpdateDuplexDependencies();
        return;
    }
    if (caps(0x800000) && !(TestBits(Bits::BindingFlags, 0x20) && GetOrientation() == 2)) SetPageStateFlag(0);
    UpdateDuplexDependencies();
}

void CData::CheckSourceLayoutSupport(int onChange) {
    const int s = GetSourceIndex();
    if (onChange == 0 || s < 0 || !TestSourceCaps(static_cast<std::uint16_t>(s), 0x1000)) return;
    const int l = GetLayout();
    // Layouts 1 to 3 fall back to layout 1 even where roll trim is available: layout 2 becomes 1,
    // while layout 4 avoids this reset if roll trim or source flag 800 allows it.
    if ((!IsRollTrimAvailable() && !CheckSourceFlag800()) || l == 1 || l == 2 || l == 3) {
        SetLayoutField(1);
        Priv().dwLayoutFlags880 = 0;
        ApplySourceOptionClass(1);
    } else {
        ModifyLayoutFlags(0x1 | 0x2 | 0x8, 0);
    }
}

void CData::ApplyRollSourceSettings(int onChange) {
    const int d = GetDefaultSource();
    // Without capability D 0x200 there are no roll options to choose; a real change on a source
    // with bit 0x1 just drops the three option bits.
    if (!TestModelCapsD(0x200)) {
        if (!TestModelCapsD(0x100) && TestBits(Bits::State468, 0x1) && onChange != 0)
            SetBits(Bits::State468, 0x100 | 0x20 | 0x40, 0);
        return;
    }
    UpdateDuplexDependencies();
    const bool kind4000 = IsSource4000(d) != 0;
    if (kind4000) {
        // Bit 0x100, settled in step 3, picks which option goes: 0x4 when it is set, 0x20 when it
        // is not. A surviving 0x20 lasts only with onChange 0, as the code after the return clears
        // it.
        SetBits(Bits::State468, TestBits(Bits::State468, 0x100) ? 0x4 : 0x20, 0);
        if (SourceHasCap40000(d)) SetBits(Bits::State468, 0x20 | 0x2 | 0x4, 0);
    } else {
        SetBits(Bits::State468, 0x20 | 0x2 | 0x4, 0);
    }
    if (onChange == 0) return;
    if (kind4000) {
        SetBits(Bits::State468, 0x20 | 0x2, 0);
        if (!IsSheetSource4000(d)) {
            SetBits(Bits::State456, 0x80, 0);
            // Only bin id 257 gets roll option 1 and the paper's trim mode. That mode is read from
            // the current papers, so the chain calls this method after the paper steps.
            if (d == 257) {
                SetRollOption(1);
                ApplyDefaultTrimMode();
            } else {
                SetRollOption(0);
            }
        }
    } else {
        UpdateDuplexDependencies();
        if (IsRollSourceId(d)) SetRollOption(0);
    }
    SetPageStateFlag(0);
    // Bin id 256 keeps duplex at this point, though the chain's last duplex test still applies to
    // it.
    if (d != 256 && IsDuplexOn()) ChangeDuplex(1);
}

}  // namespace kv::driverui
