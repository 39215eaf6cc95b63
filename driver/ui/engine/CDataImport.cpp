// Import of a DEVMODE of any origin into the settings object: staged within the caller's sizes
// (DevModeImport.h), then merged field by field through the setters, so that the result is a
// valid DEVMODE of this driver whatever came in.
#include <cstring>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

int CData::ImportDevMode(const void* pCaller, std::size_t available) {
    GlobalBlock stage(GlobalAllocLocked(kDevModeSize));
    if (!stage) return 0;
    auto* staged = static_cast<DriverDevMode*>(stage.get());
    const StagedDevMode s = CopyCallerDevMode(pCaller, available, Priv(), *staged);
    const int r = MergeImportedDevMode(staged, s.own);
    UpdateImportedStateFlags();
    // The ICM method of settings that name it follows their colour management and ICM mode as
    // they settled (the steps after the caller's were read may change either), as the settings
    // API's merge leaves it, so that importing the result again changes nothing.
    const std::uint32_t fields = GetDevModeBlock()->dmFields;
    SetIcmMethodFromDevMode(*GetDevModeBlock(), &fields);
    return r;
}

void CData::UpdateImportedStateFlags() {
    if (!EnsureLoaded()) return;
    UpdatePaperStateFlag();
    auto has = [&](Bits word, std::uint32_t mask) { return TestBits(word, mask) != 0; };
    const int id = GetDefaultSource();
    const int s = GetSourceIndex();
    const bool sourceKnown = s >= 0 && s < SourceCount();
    const auto source = static_cast<std::uint16_t>(sourceKnown ? s : 0);
    auto sourceClass = [&](std::uint32_t bit) { return sourceKnown && TestSourceCaps2(source, bit) != 0; };
    const bool rollOptionOff = GetRollOption() == 0;
    std::uint32_t& paper = Priv().dwPaperFlags888;
    // Roll-paper flags of a model with roll handling.
    if (TestModelCapsD(0x200)) {
        const bool a = SourceHasClass16(id) || SourceHasClass4(id);
        const bool b = id == 0x212 || id == 0x213;
        if ((has(Bits::State456, 0x4) || has(Bits::State468, 0x8)) && rollOptionOff) {
            if (has(Bits::State468, 0x8) && !has(Bits::State468, 0x100)) paper |= 0x40;
            else if (paper & 0x40) paper &= ~0x4Fu;
        }
        paper &= ~0x30u;
        if (has(Bits::State468, 0x8)) {
            if (a && ((paper & 0x2) || rollOptionOff)) paper |= 0x20;
            else if (b && (rollOptionOff || (paper & 0x2))) paper |= 0x10;
        }
    }
    UpdateAutoFlag512();
    std::uint32_t monitor = 0;
    if (!ReadStatusMonitorSetting(&monitor)) monitor = 0;
    SetBits(Bits::State464, 0x10, 0);
    SetBits(Bits::State464, 0x40,
            TestModelCapsA(0x10000000) && monitor == 0 && HasMediaFlag(GetCurrentMediaIndex(), 0x10000000));
    const int listed = FindMediaById(GetCurrentMediaId());
    auto mediaFlag = [&](std::uint32_t bit) { return listed >= 0 && TestMediaFlags08(static_cast<std::uint16_t>(listed), bit) != 0; };
    if (TestModelCapsB(0x1002100)) {
        int kind = 0;
        const std::uint16_t i = FindCurrentPaper(&kind);
        const bool p = (kind == 1 && HasPaperCapability(i, 0x200)) || (kind == 2 && TestUserPaperFlags14(i, 0x200));
        SetBits(Bits::State464, 0x200, p && (!TestModelCapsB(0x1000000) || mediaFlag(0x8000000)));
    }
    SetBits(Bits::State464, 0x200000, TestModelCapsE(0x4000));
    SetBits(Bits::State456, 0x400, 0);
    if (TestModelCapsD(0x200)) {
        SetBits(Bits::State460, 0x400, mediaFlag(0x200000) && (id == 0x102 || id == 0x108));
        if ((sourceClass(0x4) || sourceClass(0x10)) && sourceKnown && TestSourceCaps(source, 0x40000))
            SetBits(Bits::State456, 0x400, 1);
    } else {
        SetBits(Bits::State460, 0x400, 0);
    }
    SetBits(Bits::State468, 0x10, has(Bits::State468, 0x1) && !has(Bits::State468, 0x100));
    SetBits(Bits::State464, 0x2000000, sourceClass(0x10000));
    SetEffectiveGamma(GetGamma(0, 0, 0));
}

int CData::MergeDevMode(const void* pDevMode, std::size_t available, PrinterHandle) {
    // The caller's block is staged like an import: read within its sizes and never written.
    if (!pDevMode) return 0;
    GlobalBlock stage(GlobalAllocLocked(kDevModeSize));
    if (!stage) return 0;
    auto* staged = static_cast<DriverDevMode*>(stage.get());
    const StagedDevMode s = CopyCallerDevMode(pDevMode, available, Priv(), *staged);
    const int r = MergeImportedDevMode(staged, s.own, true);
    // The derived flags as an import leaves them, so that a later import finds them settled.
    UpdateImportedStateFlags();
    // So is the ICM method of settings that name it: it follows their colour management and ICM
    // mode as they settled, not the caller's.
    const std::uint32_t fields = GetDevModeBlock()->dmFields;
    SetIcmMethodFromDevMode(*GetDevModeBlock(), &fields);
    return r;
}

// A model paper is also the printed paper unless the page is fitted to a paper of its own (the
// printed paper's chain runs): a printed paper kept from before, or one the caller's bytes named,
// would give the job the extent of a paper the DEVMODE does not name.
void CData::FollowModelPaperWithPrintedPaper() {
    if (GetPaperSize() != 256 && FindModelPaperByCode(GetPaperSize()) >= 0 && !TestBits(Bits::PaperFlags888, 0x1) &&
        GetPaperCodeField() != GetPaperSize())
        SetPaperCode(static_cast<std::uint16_t>(GetPaperSize()));
}

int CData::MergeImportedDevMode(const DriverDevMode* pStage, int own, bool apiMerge) {
    if (!pStage || !EnsureLoaded()) return pStage && !EnsureLoaded() ? 1 : 0;
    const DriverDevMode& p = *pStage;
    // 1. Roll-paper bits of a model without roll handling.
    std::uint32_t paperFlags = p.dwPaperFlags888;
    if (!TestModelCapsD(0x200) && (paperFlags & 0x40)) paperFlags &= ~0x4Fu;
    const std::uint32_t fields = p.dmFields & GetModelFieldMask();
    // 2. This driver's DEVMODE gives its private part and its resolution.
    if (own) {
        std::memcpy(Bytes() + kDmPublicSize, reinterpret_cast<const std::uint8_t*>(pStage) + kDmPublicSize, kDmDriverExtra);
        Priv().dwPaperFlags888 = paperFlags;
        // The caller's duplex binding bits (its automatic kind) are judged with its dmDuplex by the
        // duplex step; the public fields here are still the settings' own, whose simplex would
        // otherwise clear them first.
        const std::uint32_t binding = Priv().dwBindingFlags;
        EnsureSettingsInvariants();
        Priv().dwBindingFlags = binding;
        // The settings API's merge keeps a draft resolution of 300 or 600 dpi.
        if (apiMerge && TestBits(Bits::State460, 0x20000)) {
            auto draft = [](std::uint32_t r) { return r < 600 ? 300u : 600u; };
            std::uint32_t x = GetResolutionX(), y = GetResolutionY();
            if (x >= 300) x = draft(x);
            if (y > 299) y = draft(y);
            SetResolution(x, y);
        }
        SetPrintQuality(static_cast<std::int16_t>(GetResolutionX() > 32767 ? 32767 : GetResolutionX()));
        SetYResolution(static_cast<std::int16_t>(GetResolutionY() > 32767 ? 32767 : GetResolutionY()));
    }
    // 3. The caller's bin id follows its source index where the model keeps them apart.
    std::int16_t callerSource = p.dmDefaultSource;
    if (TestModelCapsE(0x1000000) && TestBits(Bits::State460, 0x40000) && p.wSourceIndex >= 0 &&
        p.wSourceIndex < SourceCount()) {
        std::int32_t id = 0;
        if (GetSourceId(static_cast<std::uint16_t>(p.wSourceIndex), &id) && id != callerSource)
            callerSource = static_cast<std::int16_t>(id);
    }
    // 4. A favourite the settings came from must still be in the file.
    if (GetFavoriteStateField() == 2 && FindFavoriteById(GetFavoriteId()) < 0) SetFavoriteChanged();
    // 5. The model's current device variant.
    StoreCurrentDeviceVariant();
    // 6. ICM method, intent and dither type (the settings API's merge: only from this driver's
    // DEVMODE).
    if (!apiMerge || own) {
        SetIcmMethodFromDevMode(p, &p.dmFields);
        if (fields & kDmIcmIntent) SetIcmIntent(p.dmICMIntent);
        if (fields & kDmDitherType) SetDitherType(p.dmDitherType);
    }
    // 7. Media and colour (the settings API's merge keeps the media of the settings).
    if (apiMerge) {
        SetMediaType(GetCurrentMediaId());
    } else if (fields & kDmMediaType) {
        const int media = FindMediaById(p.dmMediaType);
        if (media >= 0 && static_cast<std::uint32_t>(GetCurrentMediaId()) != p.dmMediaType) SetMediaByIndex(media);
    }
    if (!apiMerge && (fields & kDmColor)) {
        const int c = p.wColorMode, d = p.dmColor;
        int colour = -1;
        if (c == 0) colour = d == 1 ? 0 : 1;
        else if (c == 1 || c == 2) colour = d == 2 ? c : 0;
        if (colour >= 0) SetColorMode(colour);
    }
    // 8. Orientation and copies.
    // (The orientation chain follows a change; the same orientation again changes nothing.)
    if ((fields & kDmOrientation) && p.dmOrientation != GetOrientation()) SetOrientation(p.dmOrientation);
    if (fields & kDmCopies) SetCopies(p.dmCopies);
    // 9. Source: by id; an id the model does not have keeps the current source.
    const int sourceId = ((fields & kDmDefaultSource) && callerSource != 0) ? callerSource : GetDefaultSource();
    if (sourceId != 0) {
        const int before = GetSourceIndex();
        int index = FindSourceById(sourceId);
        // A source the media cannot take: the media's default source.
        if (index >= 0 && TestModelCapsD(0x80) && !IsSourceAllowedForMedia(sourceId)) index = GetDefaultSourceIndex();
        if (index >= 0) StoreSourceIndex(index);
        const bool changed = GetSourceIndex() != before;
        UpdatePageLayoutAndScale();
        if (apiMerge && TestModelCapsD(0x200) && GetDefaultSource() == 257) ApplyRollSourceSettings(1);
        if (!IsRollSourceIdEx(GetDefaultSource())) ApplyDefaultTrimMode();
        if (apiMerge) {
            if (changed && IsRollTrimAvailable()) ModifyLayoutFlags(11, 0);
            if (TestModelCapsD(0x200)) {
                const int id = GetDefaultSource();
                SetBits(Bits::OptionFlags288, 0x4, SourceHasClass16(id));
                if (changed) {
                    SetBits(Bits::State472, 0xF, 0);
                    const int s = GetSourceIndex();
                    if (SourceHasCap4000(id) && s >= 0 && !TestSourceCaps(static_cast<std::uint16_t>(s), 0x2000000))
                        SetBits(Bits::State472, 0x9, 1);
                }
            }
        } else if (IsRollTrimAvailable() && p.wSourceIndex != before) {
            CheckSourceLayoutSupport(1);
        }
    }
    // 10. Paper: a model paper by code; the user-defined size takes the caller's extent, brought
    // into the limits of the current source.
    const int paperCode = (fields & kDmPaperSize) ? p.dmPaperSize : GetPaperSize();
    if (paperCode != 0) {
        MatchPaperToSource((fields & kDmPaperSize) ? p : *GetDevModeBlock());
        if (TestModelCapsD(0x80)) ApplyPaperCapabilityResets(paperCode);
        // A model paper first, then a user paper of the favourites file (codes above 767).
        const int index = FindModelPaperByCode(paperCode);
        if (index >= 0) SetPaperIndex(index);
        else if (paperCode >= 768) SetPaperIndex(FindPaperIndexByCode(paperCode));
        if (paperCode == 256 && (fields & kDmPaperSize) && p.dmPaperWidth > 0 && p.dmPaperLength > 0)
            ApplyForeignPaperSize(p);
        UpdatePageLayoutAndScale();
    }
    // A poster on two sheets comes along where the paper allows it (the settings API's merge).
    if (apiMerge && p.wLayout == -4 && GetLayout() != -4 && IsPaperRatioBelowTwo() && !IsLayoutResetNeeded())
        SetLayout(-4);
    // 11. A printed paper borderless on either side keeps the borderless / duplex layout bits of
    // the DEVMODE given.
    if (IsPrintedPaperBorderlessEither()) {
        SetBitsWord(Bits::LayoutFlags884, p.dwLayoutFlags884);
        UpdatePageLayoutAndScale();
    }
    // The settings API's merge on a roll model: the roll flag 512 by the longest paper the source
    // of dmDefaultSource takes (its maximum length, 0.1 mm).
    if (apiMerge && TestModelCapsD(0x100 | 0x200)) {
        const int s = FindSourceById(GetDefaultSource());
        std::int32_t maximum[2] = {0, 0};
        if (s >= 0 && GetSourceMaxSize(static_cast<std::uint16_t>(s), maximum, sizeof maximum)) UpdateRollFlag512(maximum[1]);
    }
    // 12. Collate, then the source's collate class.
    if (fields & kDmCollate) {
        SetCollateField(p.dmCollate);
        SetCollate(0);
    }
    // 13. Duplex, binding edge and margin.
    if (fields & kDmDuplex) MergeDuplex(p, apiMerge);
    // 14. (The invariants check a watermark that is on against the list and place it again, and
    // write the resolved gamma wEffectiveGamma.)
    EnsureSettingsInvariants();
    // The settings API's merge of this driver's DEVMODE takes its colour through the colour item.
    if (apiMerge && own && (fields & kDmColor)) {
        int c = p.dmColor;
        if (TestModelCapsB(0x800) && c == 1) c = 2;
        const int listed = FindMediaById(GetCurrentMediaId());
        const bool rollSource = GetSourceIndex() >= 0 && IsRollSource(static_cast<std::uint16_t>(GetSourceIndex()));
        if (listed >= 0 && (TestMediaFlags08(static_cast<std::uint16_t>(listed), 0x80) ||
                            (rollSource && TestMediaFlags08(static_cast<std::uint16_t>(listed), 0x10000))))
            c = 2;
        if (HasMediaFlag(GetCurrentMediaIndex(), 0x20)) c = 2;
        const int colour = (c == 2 && (p.wColorMode == 1 || p.wColorMode == 2)) ? p.wColorMode : c == 2 ? 1 : c == 1 ? 0 : p.wColorMode;
        SetColor(colour);
        EnsureSettingsInvariants();
    }
    // Every value is brought into the model's ranges once the media, source and paper are settled
    // (the gamma, media options and special paper mode follow them); the private part of a foreign
    // DEVMODE is the settings' own and goes through the same check.
    // A value brought into range (a layout, a scale) changes the page: its layout follows.
    const DriverDevMode beforeNormalizing = *GetDevModeBlock();
    NormalizeDevModeValues();
    if (std::memcmp(&beforeNormalizing, GetDevModeBlock(), sizeof beforeNormalizing) != 0) UpdatePageLayoutAndScale();
    // 15. The option of registry item 104; the duplex dependencies.
    if (!IsHjfkOptionSet()) SetBits(Bits::ModeFlags436, 0x20, 0);
    // As the duplex option setter does, a changed dependency bit (0x2 of dwLayoutFlags884) lays
    // the page out again.
    const std::uint32_t layout884 = GetBitsWord(Bits::LayoutFlags884);
    RefreshDuplexDependencies();
    if (GetBitsWord(Bits::LayoutFlags884) != layout884) UpdatePageLayoutAndScale();
    // 16. Off a roll, the paper's default trim mode; on a roll, that too for a trim mode past the
    // model's last trim-margin set (the trim choices of the settings API are 1 to that count).
    if (TestModelCapsA(0x8000)) {
        std::uint32_t trims = 0;
        if (!IsRollSourceIdEx(GetDefaultSource())) ApplyDefaultTrimMode();
        else if (GetTrimCount(&trims) && GetTrimMode() >= trims) ApplyDefaultTrimMode();
    }
    // The settings API's merge: the draft colour-mode bits of mode word 3.
    if (apiMerge && (GetModeWord348() & 0x7FFF) == 3 && TestModelCapsA(0x30000)) {
        const bool draft = GetColor() == 2 && GetColorManagement() == 2 && GetQuality() <= 2;
        SetBits(Bits::ModeFlags368, 0x1, draft && TestModelCapsA(0x10000));
        SetBits(Bits::ModeFlags368, 0x2, draft && TestModelCapsA(0x20000));
        const int listed = FindMediaById(GetCurrentMediaId());
        if (TestModelCapsD(0x200) && listed >= 0 && TestMediaFlags08(static_cast<std::uint16_t>(listed), 0x4))
            SetBits(Bits::State472, 0xF, 0);
    }
    FollowModelPaperWithPrintedPaper();
    SettlePublicPaperExtent();
    // 17. The special paper mode and the favourite the settings came from.
    SetSpecialPaperMode(-1);
    CheckCurrentFavorite();
    // A method 3 under the ICM override is stored as its setter stores it (1), whichever step left
    // it, so that importing the result again changes nothing.
    if (GetIcmMethod() == 3) SetIcmMethod(3);
    return 1;
}

// Duplex of a caller's DEVMODE: the kind its binding flags name where the model, the source,
// the media and the paper print it, else simplex.
void CData::MergeDuplex(const DriverDevMode& p, bool apiMerge) {
    Priv().wBindingEdge = p.wBindingEdge <= 2 ? p.wBindingEdge : 0;
    Priv().wBindingMargin = p.wBindingMargin;
    const bool kind2 = TestModelFeature(2) != 0, kind3 = TestModelFeature(3) != 0;
    const int s = GetSourceIndex();
    const bool sourceDuplex = s >= 0 && s < SourceCount() && TestSourceCaps(static_cast<std::uint16_t>(s), 0x100000);
    auto clear = [&](std::uint32_t bits) { Priv().dwBindingFlags &= ~bits; };
    if (!kind2 && !kind3) {
        if (TestModelCapsD(0x80)) {
            if (IsDuplexValueAllowed(p.dmDuplex)) SetDuplex(p.dmDuplex);
        } else {
            SetDuplex(sourceDuplex ? p.dmDuplex : 1);
        }
    } else if (p.dmDuplex == 1 || !sourceDuplex) {
        SetDuplex(1);
        clear(0x2E5);
    } else if (p.dwBindingFlags & 0x20) {
        if ((p.dmDuplex == 2 || p.dmDuplex == 3) && p.wBindingEdge == 0) {
            // The second automatic kind and its option come with the caller's flags (the checks of
            // a simplex moment before may have cleared them).
            clear(0x64);
            Priv().dwBindingFlags |= p.dwBindingFlags & (0x20 | 0x40);
            SetDuplex(p.dmDuplex);
        } else {
            SetDuplex(1);
            clear(0x265);
        }
    } else if (CurrentAllowsDuplexKind(2) && GetDuplexUnitInfo() == 1) {
        if (!(p.dwBindingFlags & 0x80)) {
            clear(0x64);
            SetBits(Bits::BindingFlags, 0x4, 1);
        }
        SetDuplex(p.dmDuplex);
    } else {
        SetDuplex(p.dmDuplex);
        clear(0x64);
    }
    if (IsDuplexOn()) {
        // Manual duplex stays only where the status monitor drives it (the settings API's merge:
        // where the printer's status-monitor setting is not 1).
        bool keep = false;
        if (apiMerge) {
            std::uint32_t setting = 0;
            keep = !(ReadStatusMonitorSetting(&setting) && setting == 1);
        } else {
            char16_t none[1] = {};
            keep = BuildUtilityCommandLine(none, 1, 5, nullptr) == 4;
        }
        if (!keep && ((!kind2 && !kind3) || GetDuplexKind() == 0 || GetDuplexKind() == 1)) {
            SetDuplex(1);
            clear(apiMerge ? (0x265 | 0x264) : 0x265);
        }
        ClampBindingMargin();
    }
    if ((kind2 || kind3) && IsDuplexOn() && !CurrentAllowsDuplexKind(GetDuplexKind())) {
        clear(0x265);
        SetDuplex(1);
    }
    UpdatePageLayout();
}

}  // namespace kv::driverui
