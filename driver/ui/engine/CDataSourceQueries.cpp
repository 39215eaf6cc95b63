// Small queries of the paper sources, the media records and the printed paper that the property
// sheets and the setters ask: roll media and papers, special media and quality states, the
// current paper's index, the duplex defaults of the media list, and a few flag setters.
#include <cstdint>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
constexpr std::uint32_t kRollCaps = 0x400000 | 0x40000;
}  // namespace

int CData::IsCurrentSourceRollById() {
    // The source is looked up by bin id, not by the stored index, so the answer fits the id
    // already written even while a source change has yet to bring the index into line. An id that
    // no source has gives 0.
    const int s = FindSourceById(GetDefaultSource());
    return s >= 0 && TestSourceCaps(static_cast<std::uint16_t>(s), kRollCaps) ? 1 : 0;
}

int CData::IsRollUserPaper(std::uint16_t user) {
    if (!EnsureLoaded() || user >= UserPaperCount()) return 0;
    return IsCurrentSourceRollById() && TestUserPaperFlags14(user, 0x20000) ? 1 : 0;
}

int CData::IsRollMedia(std::uint16_t record) {
    if (!EnsureLoaded() || record >= MediaRecordCount()) return 0;
    return IsCurrentSourceRollById() && HasMediaFlag(record, 0x80000) ? 1 : 0;
}

std::uint16_t CData::FindAlternativeForCurrentSource() {
    const int s = GetSourceIndex();
    // A negative index is turned into 0 first, because the cast alone would make -1 into 65535.
    return FindAlternativeSource(static_cast<std::uint16_t>(s < 0 ? 0 : s));
}

int CData::IsMediaListFlag128(std::uint16_t entry) {
    // The entry counts in the whole media list, whereas IsRollMedia takes a media record number
    // with its own limit; the two are not interchangeable.
    if (!EnsureLoaded() || entry >= AllMediaCount()) return 0;
    return TestMediaFlags08(entry, 128) ? 1 : 0;
}

int CData::IsSpecialMediaWithState4() {
    if (!EnsureLoaded() || MediaRecordCount() == 0) return 0;
    // ApplySourceCapabilities sets State456 bit 4 from the source's 0x400000 capability, so this
    // answer is current only after the chain has run for the source.
    return HasMediaFlag(GetCurrentMediaIndex(), 0x2000000) && TestBits(Bits::State456, 4) ? 1 : 0;
}

int CData::IsMediaModeFlag100() {
    if (!EnsureLoaded() || MediaRecordCount() == 0) return 0;
    return TestModelCapsB(0x2000000) && GetColorMode() == 1 && HasMediaFlag(GetCurrentMediaIndex(), 256) ? 1 : 0;
}

int CData::IsSpecialQualityMode() {
    const std::uint32_t q = Priv().dwQuality;
    // This narrows IsMediaModeFlag100: the color management must be 2 and the quality one of the
    // four listed.
    return IsMediaModeFlag100() && GetColorManagement() == 2 && (q == 6 || q == 10 || q == 11 || q == 12) ? 1 : 0;
}

// The result names the table that the index belongs to: 1 for model papers, 2 for user papers, 0
// for no match. Callers must test it before using the index.
int CData::FindCurrentPaperRef(std::uint16_t* index) {
    *index = 0;
    if (!EnsureLoaded()) return 0;
    int code = GetPaperCodeField();
    // Without flags 2 and 8 the paper index supplies the code: with 60 model and 5 user papers,
    // index 62 is user paper 2. An index outside both ranges, such as 65, leaves the printed code
    // in use.
    if (!TestBits(Bits::PaperFlags888, 2 | 8)) {
        const int p = GetPaperIndex();
        if (p >= 0 && p < PaperCount()) {
            code = GetPaperCodeByIndex(p);
        } else if (p >= PaperCount() && p < PaperCount() + UserPaperCount()) {
            std::int32_t c = 0;
            GetUserPaperCode(static_cast<std::uint16_t>(p - PaperCount()), &c);
            code = c;
        }
    }
    // Model papers come first, so a code present in both tables gives the model paper.
    const int model = FindModelPaperByCode(code);
    if (model >= 0) {
        *index = static_cast<std::uint16_t>(model);
        return 1;
    }
    return FindUserPaperByCode(code, index) ? 2 : 0;
}

int CData::GetCurrentPaperIndex(std::uint16_t* out) {
    std::uint16_t i = 0;
    const int kind = FindCurrentPaperRef(&i);
    // The caller may pass null when only the kind of paper matters.
    if (out) *out = i;
    return kind == 2 ? 0 : 1;
}

int CData::IsSpecialFeedPaper() {
    std::uint16_t i = 0;
    const int kind = FindCurrentPaperRef(&i);
    if (kind == 1 && HasPaperCapability(i, 0x80000)) return 1;
    if (kind == 2 && TestUserPaperFlags14(i, 0x80000)) return 1;
    // The paper flags did not decide, so the current media type can still ask for the special
    // feed, even when no paper was found.
    if (!EnsureLoaded()) return 0;
    const std::uint16_t entry = GetCurrentMediaTypeIndex();
    return entry < AllMediaCount() && TestMediaFlags0C(entry, 32) ? 1 : 0;
}

void CData::StoreUserPaperSize() {
    // Nothing is stored unless the document paper or the printed paper is the custom size, code
    // 256.
    if (!EnsureLoaded() || (GetPaperSize() != 256 && GetPaperCodeField() != 256)) return;
    const std::int64_t w = GetUserPaperWidth(), h = GetUserPaperHeight();
    const bool inch = GetUserPaperUnitField() == 2;
    // The size is converted to 1/360 inch, from hundredths of an inch or tenths of a millimetre,
    // and adding half the divisor rounds it. A width of 850 in inch units gives 306050 / 100 =
    // 3060; 2100 in metric units gives 756127 / 254 = 2976. The 64-bit operands keep the product
    // from overflowing.
    std::int32_t size[2] = {
        static_cast<std::int32_t>(inch ? (w * 360 + 50) / 100 : (w * 360 + 127) / 254),
        static_cast<std::int32_t>(inch ? (h * 360 + 50) / 100 : (h * 360 + 127) / 254),
    };
    const int paper = FindModelPaperByCode(256);
    if (paper >= 0) SetPaperDimensions(static_cast<std::uint16_t>(paper), size, sizeof size);
}

int CData::MediaListAllowsSourceIndex(std::uint16_t entry, int sourceIndex) {
    if (!EnsureLoaded() || entry >= AllMediaCount()) return 0;
    return TestMediaAvailability(entry, GetSourceSelectionBit(sourceIndex)) ? 1 : 0;
}

int CData::IsDuplexKind3() { return HasDuplexFeature() && GetDuplexKind() == 3 ? 1 : 0; }

std::uint32_t CData::GetDuplexDefaultMediaId(int kind) {
    if (!EnsureLoaded()) return 0;
    const std::uint16_t n = AllMediaCount();
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint32_t id = 0;
        if (!GetMediaNumber(i, &id)) continue;
        if (kind != 1 && kind != 2) return id;
        std::uint32_t second = 0;
        GetMediaFlags0C(i, &second);
        const std::uint32_t wanted = kind == 1 ? 4u : 8u;
        // The kind doubles as the mask of the bit that must be clear. A word of 6 suits kind 1, as
        // bit 1 is clear and bit 4 set, but not kind 2, as bit 2 is set.
        if (!(second & static_cast<std::uint32_t>(kind)) && (second & wanted)) return id;
    }
    return 0;
}

std::uint16_t CData::FindMatchingSourceVariant(int index) {
    if (!EnsureLoaded()) return 0xFFFF;
    if (index == 0xFFFF) index = GetSourceIndex();
    const std::uint16_t n = SourceCount();
    if (index < 0 || index >= n) return 0xFFFF;
    const auto source = static_cast<std::uint16_t>(index);
    std::uint32_t excluded = 0, wanted = 0;
    if (TestModelCapsE(64)) {
        excluded = 64;
        if (TestSourceCaps2(source, 64)) wanted = IsAutoBinDefault() ? 8192 : 16;
    }
    if (TestModelCapsE(0x10000)) {
        excluded = 0x20000;
        if (TestSourceCaps2(source, 0x20000)) {
            // The printed paper decides: a model paper of wPaperCode, else a user-defined one.
            const int code = GetPaperCodeField();
            const int paper = FindModelPaperByCode(code);
            std::uint16_t user = 0;
            auto flag = [&](std::uint32_t bit) {
                if (paper >= 0) return HasPaperCapability(static_cast<std::uint16_t>(paper), bit) != 0;
                return FindUserPaperByCode(code, &user) && TestUserPaperFlags14(user, bit) != 0;
            };
            // Paper flag 0x200000 takes precedence when both flags are set; with neither, this
            // block asks for no class.
            if (flag(0x200000)) wanted = 0x80000;
            else if (flag(0x100000)) wanted = 0x40000;
        }
    }
    if (excluded && wanted) {
        const bool roll = TestSourceCaps(source, 0x400000) != 0;
        for (std::uint16_t i = 0; i < n; ++i) {
            // A roll is replaced only by a roll and a sheet source only by a sheet source. For a
            // roll source of class 0x20000 with 0x40000 wanted, a sheet source of that class is
            // passed over and the first roll with 0x40000 and without 0x20000 is taken.
            if ((TestSourceCaps(i, 0x400000) != 0) != roll) continue;
            if (!TestSourceCaps2(i, excluded) && TestSourceCaps2(i, wanted)) return i;
        }
    }
    return source;
}

int CData::SaveUserSettings() { return CUcf::Save(1); }

}  // namespace kv::driverui
