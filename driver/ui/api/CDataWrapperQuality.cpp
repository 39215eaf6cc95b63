// The settings wrapper's quality scan: the quality values the print-mode entries of the model
// offer (item 10's choices), those of the custom entries, and the extended quality numbers that
// name a quality in the UI resources.
//
// A print-mode entry names its media (dword 8), colour mode (word 12), the media-mode record it
// prints with (word 6) and its kind (word 124). In that record, the sub-block of the entry's
// colour mode gives the quality value (its quality word, which is also the quality's name
// number, UI string 1400 + n) and the custom code (its kind word: 0 a standard quality, 1 to 3
// the custom qualities).
#include <algorithm>
#include <new>

#include "driver/ui/api/CDataWrapperForYot.h"
#include "driver/ui/api/YotResult.h"

namespace kv::driverui {

namespace {

void AppendOnce(std::vector<std::int32_t>& list, std::int32_t v) {
    if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}

// Extended quality number of an entry by its custom code; -1 for a code that has none.
std::int32_t ExtendedNumber(std::int32_t custom, std::int32_t quality) {
    switch (custom) {
    case 0: return 1900 + quality;
    case 1: return 2200;
    case 2: return 2201;
    case 3: return 2199;
    default: return -1;
    }
}

}  // namespace

std::int32_t CDataWrapperForYot::ScanQualities(bool all) {
    CData& e = *m_pData;
    const DriverDevMode& d = *e.GetDevModeBlock();
    m_vScanQualities.clear();
    m_vScanCustom.clear();
    m_nScanFound = -1;
    // 1. What now mode compares: the colour mode, the media type's number, the source's bit.
    const int colour = d.wColorMode;
    const std::int32_t mediaType = e.IsMediaListId(d.dmMediaType) ? e.FindMediaListIndex(d.dmMediaType)
                                                                   : static_cast<std::int32_t>(d.dmMediaType);
    const std::uint32_t sourceBit = e.GetCurrentSourceMask();
    const int n = e.ModeEntryCount();
    for (int i = 0; i < n; ++i) {
        const auto entry = static_cast<std::uint16_t>(i);
        // 2. The entry must fit (now mode) and be a plain entry.
        std::int32_t entryColour = -1, kind = -1;
        if (!e.GetModeEntryColorMode(entry, &entryColour)) return YOTERROR_PRINTER;
        if (!all) {
            if (entryColour != colour || e.GetModeEntryMediaTypeIndex(entry) != mediaType) continue;
            if (!e.TestModeEntryFlags60(entry, sourceBit)) continue;
        }
        if (!e.GetModeEntryKind(entry, &kind)) return YOTERROR_PRINTER;
        if (kind != 0 && kind != 6) continue;
        // The entry's own media-mode record, and in it the sub-block of the entry's colour mode.
        std::uint32_t media = 0;
        std::int32_t modeId = 0;
        if (!e.GetModeEntryMediaId(entry, &media) || !e.GetModeEntryMediaModeCode(entry, &modeId)) return YOTERROR_PRINTER;
        int record = -1;
        for (std::uint16_t r = 0; r < e.MediaRecordCount() && record < 0; ++r)
            if (e.GetMediaRecordMediaId(r) == media && e.GetMediaRecordModeId(r) == modeId) record = r;
        if (record < 0) continue;  // no quality value
        const auto r = static_cast<std::uint16_t>(record);
        std::int32_t custom = 0;
        std::uint32_t word = 0;
        int ok = 0;
        switch (entryColour) {
        case 1: ok = e.GetQualitySub08_M1(r, &custom) && e.GetMediaModeWord3C_0(r, &word); break;
        case 0: ok = e.GetQualitySub08_M0(r, &custom) && e.GetMediaModeWord3C_1(r, &word); break;
        case 2: ok = e.GetQualitySub08_M2(r, &custom) && e.GetMediaModeWord3C_2(r, &word); break;
        default: return YOTERROR_PRINTER;
        }
        if (!ok) return YOTERROR_PRINTER;
        // A standard entry counts only where the model has not hidden it.
        if (custom == 0 && e.IsModeEntryHidden(entry)) continue;
        const auto quality = static_cast<std::int32_t>(word);
        if (word == 0xFFFF || quality < 0) continue;
        // 3. The lists.
        AppendOnce(m_vScanQualities, quality);
        if (custom != 0) AppendOnce(m_vScanCustom, quality);
        // 4. The extended number; a later entry replaces an earlier one.
        if (m_bScanExtended && quality == m_nScanTarget) {
            const std::int32_t number = ExtendedNumber(custom, quality);
            if (number >= 0) m_nScanFound = number;
        }
    }
    // 5. Both lists ascending.
    std::sort(m_vScanQualities.begin(), m_vScanQualities.end());
    std::sort(m_vScanCustom.begin(), m_vScanCustom.end());
    return YOTERROR_NOERROR;
}

std::int32_t CDataWrapperForYot::FindExtendedQualityNumber(std::int32_t quality, std::int32_t& number) {
    try {
        if (!m_pData) return YOTERROR_NOTREADY;
        m_bScanExtended = true;
        m_nScanTarget = quality;
        const std::int32_t rc = ScanQualities(false);
        if (rc != 0) return rc;
        if (m_nScanFound < 0) return YOTERROR_INVALIDARG;
        number = m_nScanFound;
        return YOTERROR_NOERROR;
    } catch (const CYotException& ex) {
        return ex.Code();
    } catch (const std::bad_alloc&) {
        return YOTERROR_OUTOFMEMORY;
    } catch (...) {
        return YOTERROR_UNEXPECTED;
    }
}

std::int32_t CDataWrapperForYot::GetCustomQualityValues(std::vector<std::int32_t>& list) {
    list.clear();
    try {
        if (!m_pData) return YOTERROR_NOTREADY;
        const std::int32_t rc = ScanQualities(false);
        if (rc != 0) return rc;
        list = m_vScanCustom;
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
