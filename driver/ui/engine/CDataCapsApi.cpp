// Capability queries of the settings API: which sources, papers, media types and colour settings
// exist at all ("all") and which fit the current settings ("now"); and the duplex-kind, square
// paper and feed queries they are built from. Nothing here changes the settings.
#include <algorithm>
#include <vector>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
// Both bits together are 0x440000. The kind-3 rule in SourceAllowsDuplexKind and the two roll-kind
// masks share this value, so a change here moves them together; the tests of 0x400000 alone
// further down are narrower and stay as they are.
constexpr std::uint32_t kRollCapsAny = 0x400000 | 0x40000;

// The buffer's size is never checked: a caller asks with null for the count, then passes room for
// at least that many elements. The settings must not change between the two calls, because the
// "usable" lists depend on them.
template <typename T>
std::uint32_t WriteList(const std::vector<T>& list, T* out) {
    if (out) std::copy(list.begin(), list.end(), out);
    return static_cast<std::uint32_t>(list.size());
}

// A paper's flag word forbids duplex kind 1 with 0x10000, kind 2 with 0x10, kind 3 with 0x20000.
int FlagsAllowDuplexKind(std::uint32_t flags, int kind) {
    // For example, flags 0x20010 refuse kinds 2 and 3 but allow kind 1. Any kind outside 1 to 3 is
    // allowed whatever the flags say.
    switch (kind) {
    case 1: return !(flags & 0x10000);
    case 2: return !(flags & 0x10);
    case 3: return !(flags & 0x20000);
    default: return 1;
    }
}

// Keeps the order in which codes were first seen, so a user paper whose code a model paper already
// listed adds no second entry.
void AddOnce(std::vector<std::uint32_t>& list, std::uint32_t code) {
    if (std::find(list.begin(), list.end(), code) == list.end()) list.push_back(code);
}
}  // namespace

// Duplex kinds, square papers ---------------------------------------------------------------------

int CData::PaperAllowsDuplexKind(std::uint16_t paper, int kind) {
    // The lookup's result is not checked. Starting from 0 means that a lookup which writes nothing
    // forbids no duplex kind.
    std::uint32_t flags = 0;
    GetPaperCapabilities(paper, &flags);
    return FlagsAllowDuplexKind(flags, kind);
}

int CData::UserPaperAllowsDuplexKind(std::uint16_t user, int kind) {
    std::uint32_t flags = 0;
    GetUserPaperFlags14(user, &flags);
    return FlagsAllowDuplexKind(flags, kind);
}

// Kinds 1 and 2 depend on the media alone. For kind 3 the current duplex option picks which bit of
// a second flag word forbids it, so the answer for one media can change with the settings.
int CData::MediaAllowsDuplexKind(std::uint16_t media, int kind) {
    switch (kind) {
    case 1: return !TestMediaFlags08(media, 1024);
    case 2: return !TestMediaFlags08(media, 512);
    case 3:
        switch (GetDuplexOption()) {
        case 1: return !TestMediaFlags0C(media, 0x1);
        case 2: return !TestMediaFlags0C(media, 0x2);
        default: return 1;
        }
    default: return 1;
    }
}

int CData::SourceAllowsDuplexKind(std::uint16_t source, int kind) {
    // An automatic bin (class 64) that the auto-bin default feeds stands for the last source of
    // class 8192 with the same roll state, unless the duplex kind is 3.
    if (TestSourceCaps2(source, 64) && GetDuplexKind() != 3 && IsAutoBinDefault()) {
        const bool roll = TestSourceCaps(source, 0x400000) != 0;
        // The test comes before the decrement, so with three sources the indices run 2, 1, 0 and
        // the unsigned counter never indexes past the end. If no source matches, the automatic bin
        // itself is tested below.
        for (std::uint16_t i = SourceCount(); i-- > 0;) {
            if (TestSourceCaps2(i, 8192) && (TestSourceCaps(i, 0x400000) != 0) == roll) {
                source = i;
                break;
            }
        }
    }
    switch (kind) {
    case 1: return !TestSourceCaps(source, 0x8000000);
    case 2: return !TestSourceCaps(source, 0x4000000);
    case 3:
        // This refusal comes first, so bit 4096 rules out kind 3 even for a roll source with
        // duplex option 2. Other roll sources take kind 3 only with that option, and the remaining
        // sources take it with any.
        if (TestSourceCaps2(source, 4096)) return 0;
        if (TestSourceCaps(source, kRollCapsAny)) return GetDuplexOption() == 2;
        return 1;
    default: return 1;
    }
}

// Model papers are searched before user papers, and a code found in neither is not square. Code
// 256 takes its size from the current user width and height instead of the paper table.
int CData::IsSquarePaper(int code) {
    std::uint16_t index = 0;
    if (FindPaperForCurrentSource(2, code, &index)) {
        if (code == 256) return GetUserPaperWidth() == GetUserPaperHeight();
        std::int32_t size[2] = {};
        // The read must succeed before the sides are compared: the array starts as zeros, and 0 ==
        // 0 would otherwise pass as square.
        return CCfgDat::GetPaperExtent(index, size, sizeof size) && size[0] == size[1];
    }
    if (FindUserPaperForCurrentSource(2, code, &index)) {
        std::int32_t size[2] = {};
        return GetUserPaperExtentRaw(index, size, sizeof size) && size[0] == size[1];
    }
    return 0;
}

int CData::HasDuplexFeature() { return TestModelFeature(2) || TestModelFeature(3); }

// Lists ------------------------------------------------------------------------------------------

std::uint32_t CData::GetAllSourceIds(std::uint16_t* pIds) {
    // No source is skipped, so the position in this list equals the source index. That does not
    // hold for GetUsableSourceIds, which leaves sources out.
    std::vector<std::uint16_t> ids;
    for (std::uint16_t i = 0; i < SourceCount(); ++i) {
        std::int32_t id = 0;
        GetSourceId(i, &id);
        ids.push_back(static_cast<std::uint16_t>(id));
    }
    return WriteList(ids, pIds);
}

std::uint32_t CData::GetUsableSourceIds(std::uint16_t* pIds) {
    // Sources are filtered by duplex only when the feature exists, duplex is on and the kind is 3;
    // kinds 1 and 2 hide no source here.
    const bool duplex3 = HasDuplexFeature() && IsDuplexOn() && GetDuplexKind() == 3;
    const bool showAll = IsShowAllSources() != 0;
    std::vector<std::uint16_t> ids;
    for (std::uint16_t i = 0; i < SourceCount(); ++i) {
        if (duplex3 && !SourceAllowsDuplexKind(i, 3)) continue;
        if (TestSourceCaps(i, 0x8000) && !showAll) continue;
        std::int32_t id = 0;
        GetSourceId(i, &id);
        ids.push_back(static_cast<std::uint16_t>(id));
    }
    return WriteList(ids, pIds);
}

// Each source owns two neighbouring bits, source i at bit 2 * i. Three sources give 0x15 with one
// bit each and 0x3F with both. The limit of 16 keeps the shift inside the 32-bit mask.
std::uint32_t CData::AnySourceMask(bool bothBits) {
    std::uint32_t mask = 0;
    for (std::uint16_t i = 0; i < SourceCount() && i < 16; ++i) mask |= (bothBits ? 3u : 1u) << (2 * i);
    return mask;
}

std::uint32_t CData::CollectPaperCodes(std::uint32_t* pCodes, bool usable, bool withUser) {
    std::vector<std::uint32_t> codes;
    const int s = GetSourceIndex();
    // The "usable" lists look at the current source's pair only: source 2 gives 0x10, or 0x30 with
    // user papers. A source outside 0 to 15 gives mask 0, which also avoids an invalid shift.
    const std::uint32_t mask = usable ? (s >= 0 && s < 16 ? (withUser ? 3u : 1u) << (2 * s) : 0) : AnySourceMask(withUser);
    const int kind = GetDuplexKind();
    for (std::uint16_t i = 0; i < PaperCount(); ++i) {
        if (!IsPaperUsable(i, mask)) continue;
        std::int32_t code = 0;
        GetPaperId(i, &code);
        // Square papers drop out only while duplex is on, whereas the paper's own duplex-kind
        // flags are tested for whatever kind is set. The "all" lists skip both tests.
        if (usable && (!PaperAllowsDuplexKind(i, kind) || (IsDuplexOn() && IsSquarePaper(code)))) continue;
        AddOnce(codes, static_cast<std::uint32_t>(code));
    }
    if (withUser)
        for (std::uint16_t u = 0; u < UserPaperCount(); ++u) {
            if (!TestUserPaperAvailability(u, mask)) continue;
            std::int32_t code = 0;
            GetUserPaperCode(u, &code);
            if (usable && (!UserPaperAllowsDuplexKind(u, kind) || (IsDuplexOn() && IsSquarePaper(code)))) continue;
            AddOnce(codes, static_cast<std::uint32_t>(code));
        }
    return WriteList(codes, pCodes);
}

std::uint32_t CData::GetAllPaperCodes(std::uint32_t* pCodes) { return CollectPaperCodes(pCodes, false, false); }
std::uint32_t CData::GetUsablePaperCodes(std::uint32_t* pCodes) { return CollectPaperCodes(pCodes, true, false); }
std::uint32_t CData::GetAllPaperCodesWithUser(std::uint32_t* pCodes) { return CollectPaperCodes(pCodes, false, true); }
std::uint32_t CData::GetUsablePaperCodesWithUser(std::uint32_t* pCodes) { return CollectPaperCodes(pCodes, true, true); }

std::uint32_t CData::GetAllMediaTypeIds(std::uint32_t* pIds) { return dwGet_MediaTypes(pIds); }

std::uint32_t CData::GetUsableMediaTypeIds(std::uint32_t* pIds) { return GetUsableMediaTypeIdsForColor(pIds, GetColorMode()); }

std::uint32_t CData::GetUsableMediaTypeIdsForColor(std::uint32_t* pIds, int nColor) {
    std::vector<std::uint32_t> ids;
    if (!EnsureLoaded()) return 0;
    const std::uint32_t sourceMask = GetCurrentSourceMask();
    const int kind = GetDuplexKind();
    // The index is checked for a negative value before the cast, which would turn -1 into 65535.
    const bool rollSource = GetSourceIndex() >= 0 && TestSourceCaps(static_cast<std::uint16_t>(GetSourceIndex()), 0x400000);
    for (std::uint16_t i = 0; i < AllMediaCount(); ++i) {
        std::uint32_t id = 0;
        GetMediaNumber(i, &id);
        // Media outside the model's own table are listed without any test of source, duplex kind
        // or colour.
        if (!IsModelMediaIndex(i)) {
            ids.push_back(id);
            continue;
        }
        if (!TestMediaAvailability(i, sourceMask) || !MediaAllowsDuplexKind(i, kind)) continue;
        // Gathers the colour bits of every record of this media that fits the source. Records with
        // 0x1 and 0x2 give 0x3, which lists the media for colour 0 and colour 1 but not for colour
        // 2.
        std::uint32_t g = 0;
        for (std::uint16_t r = 0; r < MediaRecordCount(); ++r) {
            if (GetMediaRecordMediaId(r) != id || !TestQualityAvailability(r, sourceMask)) continue;
            std::uint32_t bits = 0;
            GetEntryColorModes(r, &bits);
            g |= bits;
        }
        bool listed = false;
        switch (nColor) {
        case 1: listed = (g & 0x2) != 0; break;
        case 2: listed = (g & 0x8) != 0; break;
        case 0:
            // Colour 0 has two further refusals: media flag 0x10000 on a 0x400000 source, and
            // media flag 128 on any source.
            listed = (g & 0x1) && !(TestMediaFlags08(i, 0x10000) && rollSource) && !TestMediaFlags08(i, 128);
            break;
        default: break;
        }
        if (listed) ids.push_back(id);
    }
    return WriteList(ids, pIds);
}

// Masks ------------------------------------------------------------------------------------------

std::uint32_t CData::ColorModesOfRecords(std::uint32_t sourceMask, bool anySource) {
    std::uint32_t bits = 0;
    for (std::uint16_t r = 0; r < MediaRecordCount(); ++r) {
        if (!anySource && !TestQualityAvailability(r, sourceMask)) continue;
        std::uint32_t b = 0;
        GetEntryColorModes(r, &b);
        // Keeps bits 1, 2 and 8, the same three that GetUsableMediaTypeIdsForColor tests for
        // colours 0, 1 and 2.
        bits |= b & 0xB;
    }
    // Applied after the loop, so it overrides every record: 0xB becomes 0xA.
    if (TestModelCapsB(2048)) bits &= ~0x1u;
    return bits;
}

std::uint32_t CData::GetAvailableColorModes() { return ColorModesOfRecords(0, true); }
std::uint32_t CData::GetColorModesForSource() { return ColorModesOfRecords(GetCurrentSourceMask(), false); }

std::uint32_t CData::GetRollKindMaskAll() {
    std::uint32_t mask = 0;
    for (std::uint16_t i = 0; i < SourceCount(); ++i) mask |= TestSourceCaps(i, kRollCapsAny) ? 2u : 1u;
    return mask;
}

std::uint32_t CData::GetRollKindMaskNow() {
    const int s = GetSourceIndex();
    if (s < 0 || s >= SourceCount()) return 0;
    const auto current = static_cast<std::uint16_t>(s);
    std::uint32_t mask = TestSourceCaps(current, kRollCapsAny) ? 2u : 1u;
    const std::uint16_t other = FindAlternativeSource(current);
    // An answer equal to the current source adds nothing. A sheet source with a roll alternative
    // gives 3, but stays at 1 when duplex kind 3 is in force and the alternative refuses it.
    if (other != current) {
        const bool duplexInForce = HasDuplexFeature() && GetDuplexKind() == 3;
        if (!duplexInForce || SourceAllowsDuplexKind(other, 3)) mask |= TestSourceCaps(other, kRollCapsAny) ? 2u : 1u;
    }
    return mask;
}

std::uint32_t CData::GetAllowedLayoutBits() const {
    // Each mask is a run of low bits: 2 for layout -4, 16 for -3, 9 for -2 and 4 for -1.
    switch (GetLayout()) {
    case -4: return 3;
    case -3: return 0xFFFF;
    case -2: return 511;
    case -1: return 15;
    default: return 0;
    }
}

std::uint32_t CData::GetPaperKindBits(int nCode) {
    std::uint32_t bits = 0, w = 0;
    const int paper = FindModelPaperByCode(nCode);
    if (paper >= 0) {
        // Bit 16 marks a model paper, code 256 adds bit 4, and a user paper gets bit 8 instead. An
        // unknown code leaves both words at 0 and returns 0.
        bits = nCode == 256 ? 20 : 16;
        GetPaperAvailability(static_cast<std::uint16_t>(paper), &w);
    } else {
        for (std::uint16_t u = 0; u < UserPaperCount(); ++u) {
            std::int32_t code = 0;
            if (GetUserPaperCode(u, &code) && code == nCode) {
                bits = 8;
                GetUserPaperAvailability(u, &w);
                break;
            }
        }
    }
    // Splits the two-bits-per-source layout of AnySourceMask into its lower and upper bits. A
    // model paper with availability 0x24 has one of each, so the result is 16 + 1 + 2 = 19.
    if (w & 0x55555555u) bits |= 1;
    if (w & 0xAAAAAAAAu) bits |= 2;
    return bits;
}

int CData::HasPaperOfOtherKind() {
    // Starts false when there are no sources, so an empty source table does not count as "all have
    // 0x1000" and the paper classes decide.
    bool all1000 = SourceCount() > 0;
    for (std::uint16_t i = 0; i < SourceCount(); ++i) all1000 = all1000 && TestSourceCaps(i, 0x1000);
    if (all1000) return 0;
    for (std::uint16_t i = 0; i < PaperCount(); ++i) {
        std::uint32_t cls = 0;
        GetPaperClass(i, &cls);
        if (cls != 2 && cls != 3) return 1;
    }
    return 0;
}

int CData::GetSourceFeedKind(std::uint16_t iSource) {
    if (!TestSourceCaps(iSource, 0x4000)) return 0;
    // Without this model capability the result is 3 before bit 0x80000 is looked at; that bit only
    // separates 2 from 1.
    if (!TestModelCapsD(512)) return 3;
    return TestSourceCaps(iSource, 0x80000) ? 2 : 1;
}

int CData::IsRollOptionSource() {
    const int s = GetSourceIndex();
    if (s < 0) return 0;
    const auto i = static_cast<std::uint16_t>(s);
    if (TestSourceCaps(i, 0x400000)) return 1;
    // Bit 0x40000 counts only together with the model capability, while 0x400000 above is enough
    // by itself.
    return TestModelCapsD(512) && TestSourceCaps(i, 0x40000);
}

}  // namespace kv::driverui
