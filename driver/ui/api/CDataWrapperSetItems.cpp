// The settings wrapper's setter: one API item value checked against the item's choices now and
// applied through the settings object's setters, whose repair chains keep the dependent
// settings valid. A step that fails stops the setter; what was changed before it stays (the
// item engine restores its snapshot when an item is not applied).
#include <algorithm>
#include <new>

#include "driver/ui/api/CDataWrapperForYot.h"
#include "driver/ui/api/YotResult.h"

namespace kv::driverui {

namespace {

// The duplex feature: the model's feature test 3 (bit 8 of capability word E).
bool HasDuplexFeature(CData& e) { return e.TestModelFeature(3) != 0; }

}  // namespace

std::int32_t CDataWrapperForYot::SetItemValue(std::int32_t item, std::int32_t value, std::int32_t extra, bool twoValues) {
    try {
        // 1. An engine to set it in.
        if (!m_pData) return YOTERROR_NOTREADY;
        CData& e = *m_pData;
        // 2. The duplex items of a model with the duplex feature skip the choice check.
        bool checkChoices = true;
        if (HasDuplexFeature(e) && (item == 70 || item == 71 || item == 90)) {
            if (item != 70 && twoValues) return YOTERROR_INVALIDARG;
            checkChoices = false;
        }
        // 3. The two-value flag belongs to items 17 and 22.
        if (checkChoices && twoValues != (item == 17 || item == 22)) return YOTERROR_INVALIDARG;
        // 4. Item 15 while the source's option cannot change: nothing to do.
        if (item == 15) {
            checkChoices = false;
            const DriverDevMode& d = *e.GetDevModeBlock();
            bool changeable = false;
            if (!e.TestSourceCaps2(static_cast<std::uint16_t>(d.wSourceIndex), 0x200)) {
                CData::MediaColorOptions o{};
                changeable = e.GetMediaColorOptions(&o) && (o.word[0] == 0 || o.word[0] == 3);
            }
            if (!changeable) return YOTERROR_NOERROR;
        }
        // 5. The value must be one of the item's choices now.
        if (checkChoices) {
            std::vector<std::int32_t> choices;
            std::int32_t allowed = 0;
            const std::int32_t rc = GetItemChoices(item, choices, allowed, false);
            if (rc == YOTERROR_NOTSUPPORTED) return YOTERROR_INVALIDARG;
            if (rc != 0) return rc;
            if (item == 6) {
                if (choices.size() != 2) return YOTERROR_PRINTER;
                if (value < choices[0] || value > choices[1]) return YOTERROR_INVALIDARG;
            } else if (item >= 22 && item <= 26) {
                // Reserved items: nothing to check against.
            } else if (std::find(choices.begin(), choices.end(), value) == choices.end()) {
                return YOTERROR_INVALIDARG;
            } else if (item == 17 && (static_cast<std::uint32_t>(extra) & ~static_cast<std::uint32_t>(allowed)) != 0) {
                return YOTERROR_INVALIDARG;
            }
        }
        // 6. Apply; 7. the change mark.
        const std::int32_t rc = ApplyItem(item, value, extra);
        if (rc != YOTERROR_NOERROR || item == 21) return rc;
        e.SetFavoriteChanged();
        return YOTERROR_NOERROR;
    } catch (const CYotException& ex) {
        return ex.Code();
    } catch (const std::bad_alloc&) {
        return YOTERROR_OUTOFMEMORY;
    } catch (...) {
        return YOTERROR_UNEXPECTED;
    }
}

std::int32_t CDataWrapperForYot::SetSource(std::int32_t binId) {
    CData& e = *m_pData;
    DriverDevMode& d = *e.GetDevModeBlock();
    const std::int32_t before = d.dmDefaultSource;
    // 1. The source.
    e.SetDefaultSource(binId);
    const int index = e.FindSourceById(binId);
    if (index < 0) return YOTERROR_INVALIDARG;
    const auto s = static_cast<std::uint16_t>(index);
    const std::uint16_t media = e.GetCurrentMediaTypeIndex();
    // 2. The layout decision of item 5.
    if (e.TestSourceCaps2(s, 0x100) || e.TestSourceCaps(s, 0x20000)) {
        e.SetDuplexOptionFlags(2);
    } else if (e.TestModelCapsA(0x800000)) {
        e.SetDuplexOptionFlags(3);
    } else if (e.TestModelCapsD(0x200) && e.IsSource4000(binId)) {
        e.SetDuplexOptionFlags(2);
    } else if (e.TestModelCapsD(0x200) && e.IsRollSourceId(binId)) {
        e.SetDuplexOptionFlags(3);
    } else if (e.TestModelCapsD(0x200) && e.TestMediaFlags08(media, 0x200000)) {
        e.SetDuplexOptionFlags(2);
    } else {
        const auto paper = static_cast<std::uint16_t>(d.wPaperIndex);
        std::uint32_t cls = 0;
        if (paper < e.PaperCount() && e.HasPaperCapability(paper, 0x400) && e.GetPaperClass(paper, &cls)) {
            if (cls == 1) e.SetDuplexOptionFlags(3);
            else if (cls == 2) e.SetDuplexOptionFlags(2);
        }
    }
    // 3. The media must fit the source, else one the source offers now.
    const bool fits = e.CheckMediaSource(media, binId) == 0 &&
                      !(e.TestSourceCaps(s, 0x400000) && e.TestMediaFlags08(media, 0x10000) && d.wColorMode == 0);
    if (!fits) {
        const std::uint32_t n = e.GetUsableMediaTypeIds(nullptr);
        std::vector<std::uint32_t> offered(n);
        if (n != 0 && e.GetUsableMediaTypeIds(offered.data()) != n) return YOTERROR_PRINTER;
        std::uint32_t chosen = d.dmMediaType;
        if (!offered.empty() && std::find(offered.begin(), offered.end(), chosen) == offered.end()) chosen = offered.front();
        e.SelectMedia(static_cast<std::int32_t>(chosen), d.wColorMode);
    }
    // 4. The paper's default trim on a new source.
    if (e.TestModelCapsA(0x8000) && binId != before) d.wTrimMode = static_cast<std::uint16_t>(e.GetPaperDefaultTrimMode());
    // 5. Roll options.
    if (e.TestSourceCaps(s, 0x2000000)) d.dwStateFlags472 &= ~(1u | 2u | 4u | 8u);
    if (e.TestSourceCaps(s, 0x4000 | 0x80000)) {
        d.dwStateFlags472 &= ~(1u | 2u);
        d.dwStateFlags468 &= ~(32u | 64u | 256u);
    }
    d.wRollOption = 0;
    // 6. No duplex: the binding's bit 4 goes with a media of flag 0x200.
    const bool duplexFeature = HasDuplexFeature(e);
    if ((!duplexFeature || !e.IsDuplexOn()) && e.TestMediaFlags08(e.GetCurrentMediaTypeIndex(), 0x200))
        d.dwBindingFlags &= ~4u;
    // 7. and 8. Paper flags and duplex of the source.
    if (e.TestSourceCaps(s, 0x2000)) e.SetPaperFlags(-2);
    if (!e.TestSourceCaps(s, 0x100000) && !(duplexFeature && (d.dmDuplex == 2 || d.dmDuplex == 3))) e.ChangeDuplex(1);
    // 9. The page and the special paper mode follow; the public paper extent is the paper chain's
    // for the roll flags as they are now.
    e.UpdatePageLayoutAndScale();
    e.SettlePublicPaperExtent();
    e.SetSpecialPaperMode(-1);
    return YOTERROR_NOERROR;
}

std::int32_t CDataWrapperForYot::ApplyItem(std::int32_t item, std::int32_t value, std::int32_t extra) {
    CData& e = *m_pData;
    DriverDevMode& d = *e.GetDevModeBlock();
    const bool duplexFeature = HasDuplexFeature(e);
    switch (item) {
    case 1:
        return SetSource(value);
    case 2:
    case 20: {
        std::int32_t flags = 0;
        GetPaperFlags(value, flags);
        if (item == 20 && (flags & 0x800)) return YOTERROR_INVALIDARG;
        e.SetPaperSize(static_cast<std::int16_t>(value));
        if (item == 20) e.SetSpecialPaperMode(-1);
        return 0;
    }
    case 4: {
        std::int32_t current = -1, unused = 0;
        if (ItemValue(4, current, unused, false) == 0 && current == value) return 0;
        std::int32_t flags = 0, alternative = d.dmDefaultSource;
        const std::int32_t rc = GetSourceFlags(d.dmDefaultSource, flags, alternative);
        if (rc != 0) return rc;
        return SetSource(alternative);
    }
    case 5:
        // With margins (1) or without (2).
        if (value != 1 && value != 2) return YOTERROR_INVALIDARG;
        e.SetDuplexOptionFlags(value == 1 ? 2 : 3);
        return 0;
    case 6:
        e.SetCopies(value);
        return 0;
    case 7:
        e.SetOrientation(static_cast<std::int16_t>(value));
        return 0;
    case 8: {
        const int mode = value == 1 ? 1 : value == 2 ? 0 : value == 4 ? 2 : -1;
        if (mode < 0) return YOTERROR_INVALIDARG;
        // The media types of that colour mode; the current one stays when it is among them.
        const std::uint32_t n = e.GetUsableMediaTypeIdsForColor(nullptr, mode);
        if (n == 0) return YOTERROR_PRINTER;
        std::vector<std::uint32_t> media(n);
        if (e.GetUsableMediaTypeIdsForColor(media.data(), mode) != n) return YOTERROR_PRINTER;
        const std::uint32_t chosen =
            std::find(media.begin(), media.end(), d.dmMediaType) != media.end() ? d.dmMediaType : media[0];
        e.SetColorMode(mode);
        e.SelectMedia(static_cast<std::int32_t>(chosen), mode);
        return 0;
    }
    case 9:
        e.SelectMedia(value, d.wColorMode);
        return 0;
    case 10: {
        // The quality of the current media and colour mode; a media type the model's list does
        // not hold stays as it was.
        const std::uint32_t mediaType = d.dmMediaType;
        if (!m_bExtendedMediaNumbering) e.SetQualityMode(1);
        const int found = d.wQualityMode == 1 ? e.GetMediaQualityList(value) : e.SelectMediaQuality(value);
        if (!found && d.wQualityMode == 1) return YOTERROR_PRINTER;
        e.UpdatePageLayout();
        if (!e.IsMediaListId(mediaType)) {
            d.dmMediaType = mediaType;
            d.dwMediaId = mediaType;
        }
        return 0;
    }
    case 11:
    case 12:
        return SetColorManagement(item, value);
    case 13: {
        static constexpr std::uint32_t kRoll[6] = {0, 0, 1, 1 | 2, 1 | 4, 1 | 2 | 4};
        if (value < 1 || value > 5) return YOTERROR_INVALIDARG;
        d.dwStateFlags472 = (d.dwStateFlags472 & ~(1u | 2u | 4u | 8u)) | kRoll[value];
        e.UpdatePageLayout();
        return 0;
    }
    case 14:
        d.wTrimMode = static_cast<std::uint16_t>(value - 1);
        e.UpdatePageLayoutAndScale();
        return 0;
    case 15:
        if (value != 1 && value != 2) return YOTERROR_INVALIDARG;
        if (value == 2) d.dwQualityFlags |= 4;
        else d.dwQualityFlags &= ~4u;
        d.wModeWord330 = 0;
        return 0;
    case 16: {
        static constexpr std::int16_t kLayout[6] = {0, 1, -1, -2, -3, -4};
        e.SetLayout(kLayout[value]);
        return 0;
    }
    case 17: {
        e.SetLayoutFlags(value == 1 ? 0 : value == 2 ? 1 : 10);
        d.dwLayout876 = e.GetAllowedLayoutBits() & ~static_cast<std::uint32_t>(extra);
        return 0;
    }
    case 18:
        if (value == 1) d.dwStateFlags468 |= 256;
        else d.dwStateFlags468 &= ~256u;
        e.UpdatePageLayout();
        return 0;
    case 19:
        if (value == 1) {
            d.wRollOption = 0;
        } else {
            d.wRollOption = 1;
            d.wTrimMode = static_cast<std::uint16_t>(e.GetPaperDefaultTrimMode());
        }
        e.UpdatePageLayoutAndScale();
        return 0;
    case 21: {
        // The favourite with that id, then the engine's DEVMODE imported into the engine again.
        const int index = e.FindFavoriteById(static_cast<std::uint32_t>(value));
        if (index < 0) return YOTERROR_INVALIDARG;
        if (!e.ApplyFavorite(index)) return YOTERROR_PRINTER;
        return ReloadDevMode();
    }
    case 22: case 23: case 24: case 25: case 26:
        return 0;
    case 27:
        if (value == 2) d.dwStateFlags468 |= 64;
        else d.dwStateFlags468 &= ~64u;
        e.UpdatePageLayout();
        return 0;
    case 70:
        if (!duplexFeature) return YOTERROR_INVALIDARG;
        if (value < 1 || value > 3) return YOTERROR_INVALIDARG;
        // The engine's duplex setter: 0 off, 2 and 3 the duplex kinds.
        e.SetDuplexType(value == 1 ? 0 : value);
        return 0;
    case 71:
        if (!duplexFeature) return YOTERROR_INVALIDARG;
        return e.SetDuplexOption(value) ? YOTERROR_NOERROR : YOTERROR_PRINTER;
    case 90:
        if (!duplexFeature) return YOTERROR_INVALIDARG;
        if (value != 1 && value != 2) return YOTERROR_INVALIDARG;
        if (value == 2) d.dwStateFlags456 |= 256;
        else d.dwStateFlags456 &= ~256u;
        e.UpdatePageLayoutAndScale();
        return 0;
    case 230:
        e.SetSpecialPaperMode(value == 2 ? 1 : 0);
        return 0;
    default:
        return YOTERROR_INVALIDARG;
    }
}

std::int32_t CDataWrapperForYot::SetColorManagement(std::int32_t item, std::int32_t value) {
    CData& e = *m_pData;
    DriverDevMode& d = *e.GetDevModeBlock();
    // 1. Item 11 takes 1..5 only.
    if (item == 11 && (value < 1 || value > 5)) return YOTERROR_INVALIDARG;
    // 2. 1 stands for the model's default; without one (or with a default the API cannot name)
    // it stays the reset to the engine's default colour mode.
    if (value == 1) {
        std::int32_t fallback = -1, unused = 0;
        const std::int32_t rc = GetItemValue(12, fallback, unused, true, false);
        if (rc != YOTERROR_NOERROR && rc != YOTERROR_NOTSUPPORTED) return rc;
        if (rc == YOTERROR_NOERROR && fallback > 0) value = fallback;
    }
    // 3. Only in colour.
    if (d.wColorMode != 1) return YOTERROR_NOERROR;
    auto reset = [&] {
        d.wModeFlags370 = static_cast<std::uint16_t>(d.wModeFlags370 & ~2u);
        e.SetQualityMode(0);
        d.wColorManagement = 0;
        e.ApplyDefaultColorMode();
    };
    auto subMode = [&](std::uint16_t n) -> std::int32_t {
        // Sub-mode 8 names the record's own sub-mode for colour controls.
        if (n == 8 && !e.GetMediaDefaultControlMode(0, &n)) return YOTERROR_PRINTER;
        if (n == 3) {
            d.wColorManagement = 4;
            d.wColorControlMode = 3;
        } else {
            d.wColorManagement = 0;
            d.wColorControlMode = n;
            if (n == 6 || n == 8 || n == 9) std::fill(std::begin(d.sColorAdjust), std::end(d.sColorAdjust), std::int16_t{0});
        }
        e.SetQualityMode(0);
        return YOTERROR_NOERROR;
    };
    // 4. By value.
    switch (value) {
    case 1:
    case 5:
        reset();
        return YOTERROR_NOERROR;
    case 2:
    case 4:
        e.SetSettingItem(7, value == 2 ? 4 : 2);
        e.SetQualityMode(0);
        return YOTERROR_NOERROR;
    case 3:
        return subMode(6);
    case 6:
        return subMode(8);
    case 7:
        reset();
        return subMode(10);
    default:
        return YOTERROR_INVALIDARG;
    }
}

}  // namespace kv::driverui

namespace kv::driverui {

// User-defined sizes --------------------------------------------------------------------------------

std::int32_t CDataWrapperForYot::GetUserPaperLimits(std::int32_t minimum[2], std::int32_t maximum[2]) {
    minimum[0] = minimum[1] = maximum[0] = maximum[1] = 0;
    if (!m_pData) return YOTERROR_NOTREADY;
    CData& e = *m_pData;
    if (!e.CanSourceTakeUserPaper(e.GetDevModeBlock()->dmDefaultSource)) return YOTERROR_NOERROR;
    std::int32_t lo[2] = {}, hi[2] = {};
    if (!e.GetUserPaperLimits(lo, hi)) return YOTERROR_PRINTER;
    for (int i = 0; i < 2; ++i) {
        minimum[i] = lo[i];
        maximum[i] = hi[i];
    }
    return YOTERROR_NOERROR;
}

std::int32_t CDataWrapperForYot::SetUserPaperSize(const std::int32_t size[2]) {
    try {
        if (!m_pData) return YOTERROR_NOTREADY;
        if (!size) return YOTERROR_INVALIDARG;
        const std::int32_t length = size[0], width = size[1];
        std::int32_t lo[2] = {}, hi[2] = {};
        std::int32_t rc = GetUserPaperLimits(lo, hi);
        if (rc != 0) return rc;
        if (width < lo[0] || width > hi[0] || length < lo[1] || length > hi[1]) return YOTERROR_INVALIDARG;
        CData& e = *m_pData;
        DriverDevMode& d = *e.GetDevModeBlock();
        // The model's entry of code 256 that the current source offers.
        const std::uint32_t pair = d.wSourceIndex >= 0 && d.wSourceIndex < 16 ? 3u << (2 * d.wSourceIndex) : 0;
        int index = -1;
        for (std::uint16_t p = 0; p < e.PaperCount() && index < 0; ++p) {
            std::int32_t code = 0;
            if (e.GetPaperId(p, &code) && code == 256 && e.IsPaperUsable(p, pair)) index = p;
        }
        if (index < 0) return YOTERROR_INVALIDARG;
        e.SetPaperSize(256);
        e.SetPaperIndex(index);
        // The size in 0.1 mm; a size the public fields cannot hold leaves them out.
        d.wUserPaperUnit = 1;
        d.dmPaperSize = 256;
        if (length > 32767 || width > 32767) {
            d.dmPaperLength = 0;
            d.dmPaperWidth = 0;
            d.dmFields &= ~(kDmPaperLength | kDmPaperWidth);
        } else {
            d.dmPaperLength = static_cast<std::int16_t>(length);
            d.dmPaperWidth = static_cast<std::int16_t>(width);
            d.dmFields |= kDmPaperLength | kDmPaperWidth;
        }
        d.dwUserPaperWidth = static_cast<std::uint32_t>(width);
        d.dwUserPaperHeight = static_cast<std::uint32_t>(length);
        std::int32_t flags = 0;
        GetPaperFlags(256, flags);
        if (flags & 0x200) e.SetPaperFlags(-2);
        if (flags & 0x400) {
            e.SetPaperFlags(2);
            e.SetPaperCode(d.wPaperCode);
        }
        e.UpdatePageLayoutAndScale();
        e.SetFavoriteChanged();
        return YOTERROR_NOERROR;
    } catch (const CYotException& ex) {
        return ex.Code();
    } catch (const std::bad_alloc&) {
        return YOTERROR_OUTOFMEMORY;
    } catch (...) {
        return YOTERROR_UNEXPECTED;
    }
}

}  // namespace kv::driverui

namespace kv::driverui {

// Defaults for a duplex mode ----------------------------------------------------------------------

std::int32_t CDataWrapperForYot::ChooseSourceForMode(std::int32_t mode, std::int32_t& binId, std::int32_t preferred) {
    if (!m_pData) return YOTERROR_NOTREADY;
    if (mode != 1 && mode != 2) return YOTERROR_INVALIDARG;
    CData& e = *m_pData;
    // The candidates: no source flagged 0x1000, in mode 1 no roll, without the source filter none
    // of the hidden sources (0x8000).
    const bool filterOff = e.IsShowAllSources() == 0;
    std::vector<std::int32_t> candidates;
    for (std::uint16_t s = 0; s < e.SourceCount(); ++s) {
        if (e.TestSourceCaps2(s, 0x1000)) continue;
        if (mode == 1 && e.TestSourceCaps(s, 0x40000 | 0x400000)) continue;
        if (filterOff && e.TestSourceCaps(s, 0x8000)) continue;
        std::int32_t id = 0;
        if (e.GetSourceId(s, &id)) candidates.push_back(id);
    }
    if (candidates.empty()) return YOTERROR_PRINTER;
    auto isCandidate = [&](std::int32_t id) { return std::find(candidates.begin(), candidates.end(), id) != candidates.end(); };
    std::int32_t answer = isCandidate(preferred) ? preferred : candidates.front();
    // Mode 2 wants a roll: a sheet source gives way to its compatible roll when that qualifies.
    if (mode == 2) {
        std::int32_t flags = 0, alternative = -1;
        if (GetSourceFlags(answer, flags, alternative) == 0 && !(flags & (4 | 8)) && alternative != -1 &&
            isCandidate(alternative))
            answer = alternative;
    }
    binId = answer;
    return YOTERROR_NOERROR;
}

std::int32_t CDataWrapperForYot::ChooseMediaForMode(std::int32_t mode, std::int32_t& mediaId, std::uint8_t& tableByte) {
    if (!m_pData) return YOTERROR_NOTREADY;
    if (mode != 1 && mode != 2) return YOTERROR_INVALIDARG;
    CData& e = *m_pData;
    const std::uint32_t id = e.GetDuplexDefaultMediaId(mode);
    if (!e.IsMediaListId(id)) return YOTERROR_INVALIDARG;
    const std::uint16_t index = e.FindMediaListIndex(id);
    std::uint32_t byte = 0;
    if (!e.GetMediaTypeByte2C(&index, &byte)) return YOTERROR_PRINTER;
    mediaId = static_cast<std::int32_t>(id);
    tableByte = static_cast<std::uint8_t>(byte);
    return YOTERROR_NOERROR;
}

}  // namespace kv::driverui
